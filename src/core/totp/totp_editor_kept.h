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

// What an authenticator editor sheet held when the lock or the app's end took it away with the page
// tree, so that the user finds the sheet again after the unlock: the account as the sheet opened it
// (none for a new one), the texts of its fields, the secret's sealed under the vault key, which the
// lock and the end drop. One sheet is open at a time, so one waits at most: in the process until an
// authenticator page is shown, and across the app's end in the store until the user saves or
// discards the sheet the next run brings back.
struct TotpEditorKept
{
    std::optional<TotpItem> opened;
    QString issuer;
    QString label;
    QString sealedSecret;
    std::optional<TotpCodeSettings> imported;
    // The store's text of the sheet when an earlier run kept it; empty for a sheet of this run.
    QString storedAs = {};

    static void keep(TotpEditorKept kept);
    // The sheet that waits, which then no longer waits.
    static std::optional<TotpEditorKept> take();
    static bool isWaiting();

    // As the app ends, the sheet that waits goes to the store for the next run. A store that fails is
    // logged: the sheet is lost then, as it would be without this.
    static void keepForNextRun();
    // The sheet an earlier run kept waits in this process, unless one of this run already does. It
    // stays in the store, so that a run that ends without its quit (a crash, a power cut) loses
    // nothing, until forget() is told the user saved or discarded it. A store that fails is logged,
    // and what it holds stays there.
    static void bringBackFromLastRun();
    // The sheet stored as `storedAs` leaves the store, unless another one has replaced it there. A
    // store that fails is logged: the sheet comes back once more then.
    static void forget(const QString& storedAs);
};
