/*
 * Holds at most one kept editor sheet for the whole process in a function-local static; keep
 * replaces it and take empties it.
 */
#include "screens/authenticator/totp_editor_kept.h"

namespace {

std::optional<TotpEditorKept>& waiting()
{
    static std::optional<TotpEditorKept> kept;
    return kept;
}

} // namespace

void TotpEditorKept::keep(TotpEditorKept kept)
{
    waiting() = std::move(kept);
}

std::optional<TotpEditorKept> TotpEditorKept::take()
{
    // std::exchange hands back the waiting value and leaves the slot empty in one step, so a
    // second take returns nothing.
    return std::exchange(waiting(), std::nullopt);
}

bool TotpEditorKept::isWaiting()
{
    return waiting().has_value();
}
