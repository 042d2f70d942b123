#pragma once

#include "core/totp/totp_parameters.h"

#include <QString>

// An authenticator account parsed from a link, a migration payload or a bare secret, not yet
// stored. The store encrypts `secret` when it turns a draft into an account.
struct TotpAccountDraft
{
    // Account name: the part after the issuer in a link; may be empty.
    QString label;
    // Service name; may be empty.
    QString issuer;
    // Cleaned Base32: upper case, without spaces, "-" or "=".
    QString secret;
    // One of TotpParameters' algorithm names.
    QString algorithm = TotpParameters::kDefaultAlgorithm;
    // Passed on as the link gives them; code generation treats digits of 0 or less as 6 and a
    // period below 1 as 30.
    int digits = TotpParameters::kDefaultDigits;
    int period = TotpParameters::kDefaultPeriod;
    // Counter-based accounts are parsed so that imports can count them, but never stored.
    bool isHotp = false;

    friend bool operator==(const TotpAccountDraft&, const TotpAccountDraft&) = default;
};
