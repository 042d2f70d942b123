#pragma once

#include "core/totp/totp_item.h"

#include <QString>
#include <optional>

// The code settings that a file or link brought with the secret it put in an editor sheet.
struct TotpCodeSettings
{
    QString algorithm;
    int digits;
    int period;
};

// What an editor sheet held when the lock took it away with the page tree, so that the user finds
// the sheet again after the unlock: the account as the sheet opened it (none for a new one), the
// texts of its fields, the secret's sealed under the vault key, which the lock drops. One sheet is
// open at a time, so one waits at most, in the process, until an authenticator page is shown.
struct TotpEditorKept
{
    std::optional<TotpItem> opened;
    QString issuer;
    QString label;
    QString sealedSecret;
    std::optional<TotpCodeSettings> imported;

    static void keep(TotpEditorKept kept);
    // The sheet that waits, which then no longer waits.
    static std::optional<TotpEditorKept> take();
    static bool isWaiting();
};
