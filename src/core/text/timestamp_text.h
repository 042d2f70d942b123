#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

// The time stamps that the vault and authenticator documents hold: local date and time without a
// zone, "2026-03-01T12:00:00.000". Older documents may carry three further digits of microseconds;
// the clock's resolution is a millisecond, so those digits are read but never written.
//
// Documents compare these texts as texts, which orders them in time because every field has a
// fixed width.
class TimestampText
{
public:
    // The clock facility's current time.
    static QString now();
    static QString of(const QDateTime& time);

    // Microseconds since the Unix epoch of an ISO-8601 date and time: "YYYY-MM-DD", optionally
    // followed by "T" or a space, "HH:MM", optional ":SS" and fraction, and an optional zone ("Z",
    // "+HH", "+HHMM", "+HH:MM"). Without a zone the time is local. None when the text is not such a
    // date and time or names a day or time that does not exist.
    static std::optional<qint64> toMicroseconds(QStringView text);
};
