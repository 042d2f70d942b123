#include "core/vault/open_edits.h"

OpenEdits& OpenEdits::instance()
{
    static OpenEdits edits;
    return edits;
}
