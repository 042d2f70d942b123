/*
 * Gives each sync method's text.
 */
#include "core/sync/device_sync_service.h"

QString syncMethodText(SyncMethod method)
{
    switch (method) {
    case SyncMethod::bluetooth:
        return QStringLiteral("SyncMethod.bluetooth");
    case SyncMethod::localNetwork:
        // localNetwork and any unlisted value fall through to the final return.
        break;
    }
    return QStringLiteral("SyncMethod.localNetwork");
}
