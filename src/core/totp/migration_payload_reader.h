#pragma once

#include "core/totp/totp_account_draft.h"

#include <QByteArrayView>
#include <QList>

// Reads the accounts of an authenticator's export payload: a protobuf message whose field 1
// repeats one OtpParameters message per account (secret bytes, name, issuer, algorithm, digits,
// type). The payload carries no period, so every account gets 30 seconds.
class MigrationPayloadReader
{
public:
    // The accounts in payload order, counter-based ones included; an account without secret
    // bytes is dropped. Throws FormatError for a damaged payload or a name or issuer that is not
    // valid UTF-8.
    static QList<TotpAccountDraft> accounts(QByteArrayView payload);
};
