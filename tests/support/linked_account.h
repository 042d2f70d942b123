#pragma once

#include "core/totp/totp_item.h"

// An authenticator account linked to the entry (category, title), its secret a stand-in.
inline TotpItem linkedAccount(const QString& id, const QString& category, const QString& title)
{
    TotpItem item;
    item.id = id;
    item.encryptedSecret = QStringLiteral("sealed");
    item.updatedTime = QStringLiteral("2025-01-01T00:00:00.000");
    item.setLink(category, title);
    return item;
}
