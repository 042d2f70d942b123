#pragma once

#include "core/totp/totp_item.h"

#include <QHash>
#include <QList>
#include <QString>

// The code an account shows now and the seconds it has left.
struct TotpLiveCode
{
    QString code;
    int secondsLeft = 0;

    friend bool operator==(const TotpLiveCode&, const TotpLiveCode&) = default;
};

// One pass over the accounts for a list that shows every code at once: the vault key is read
// once for the whole pass, each secret is decrypted into a zeroing buffer that is wiped as soon as
// its code is computed, and no secret is ever copied into a QString.
class TotpCodePass
{
public:
    // What an account shows when its secret cannot be opened or its code cannot be computed.
    inline static const QString kUnavailableCode = QStringLiteral("------");

    // By account id. An account that fails gets kUnavailableCode and 0 seconds left; the others
    // are unaffected. Nothing is thrown.
    // One moment for the whole pass, `now` in seconds since the Unix epoch, so that every code
    // belongs to the same second.
    static QHash<QString, TotpLiveCode> compute(const QList<TotpItem>& items, qint64 now);
};
