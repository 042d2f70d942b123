#pragma once

#include "core/totp/totp_account_draft.h"

#include <QList>

// The accounts found in a pasted or loaded text, in the order found.
struct TotpImportResult
{
    // Time-based accounts only.
    QList<TotpAccountDraft> accounts;
    // How many counter-based accounts were found and left out.
    int skippedHotp = 0;
};
