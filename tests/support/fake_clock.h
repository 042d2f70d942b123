/*
 * A clock that moves only when a test sets or advances it, so timing is repeatable.
 */
#pragma once

#include "platform/clock.h"

class FakeClock : public Clock
{
public:
    explicit FakeClock(const QDateTime& now = QDateTime(QDate(2026, 3, 1), QTime(12, 0))) : m_now(now) {}

    QDateTime now() const override { return m_now; }

    void setNow(const QDateTime& now) { m_now = now; }
    /* Negative milliseconds move the time backwards. */
    void advance(qint64 milliseconds) { m_now = m_now.addMSecs(milliseconds); }

private:
    QDateTime m_now;
};
