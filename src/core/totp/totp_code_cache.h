#pragma once

#include "core/totp/totp_code_pass.h"

#include <QHash>
#include <limits>
#include <optional>

// The codes of the accounts a list shows, each computed once per period: when the account comes
// in or changes, and when its period begins. In between only the seconds left move, and they need
// neither the vault key nor a secret. Times are seconds since the Unix epoch.
class TotpCodeCache
{
public:
    // Keeps the codes of the accounts whose secret and parameters are unchanged, forgets those of
    // accounts gone, and computes the others at `now`.
    void setItems(const QList<TotpItem>& items, qint64 now);
    // Computes again every code whose period has begun by `now`, or, with the clock set back, not
    // yet begun. Answers whether it computed any.
    bool advanceTo(qint64 now);
    // The code and its seconds left at `now`, as far as the cache has advanced; none for an
    // account it does not hold. An account that fails shows kUnavailableCode with 0 seconds left.
    std::optional<TotpLiveCode> liveCode(const QString& id, qint64 now) const;

private:
    struct Slot
    {
        TotpItem item;
        QString code;
        // The period the code belongs to: from its first second up to, not including, its end.
        qint64 from = 0;
        qint64 until = 0;
    };

    void compute(const QList<TotpItem>& items, qint64 now);
    void findBounds();

    QHash<QString, Slot> m_slots;
    // Every code is current from the latest start to the earliest end of their periods.
    qint64 m_latestFrom = std::numeric_limits<qint64>::min();
    qint64 m_earliestUntil = std::numeric_limits<qint64>::max();
};
