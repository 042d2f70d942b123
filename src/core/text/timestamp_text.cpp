/*
 * Formats date-times as local time in the fixed-width millisecond form of kFormat, and parses
 * ISO-8601 text back into microseconds since the epoch. toMicroseconds matches one regular
 * expression and builds a QDate and QTime from its groups. It then reads the instant as UTC (group
 * 8), as UTC shifted by a signed offset (group 9) or as local time (neither). Finally it adds the
 * fraction digits to the whole-second value.
 */
#include "core/text/timestamp_text.h"

#include "platform/clock.h"
#include "platform/platform.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz");

constexpr qint64 kMicrosecondsPerMillisecond = 1000;
constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;

const QRegularExpression& isoDateTimePattern()
{
    // Groups: 1–3 are the date, 4–6 the time, 7 the fraction, 8 the "Z", 9 the offset sign, and
    // 10–11 the offset hours and minutes. The time and the zone are both optional.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?(?:([Zz])|([+-])(\d{2})(?::?(\d{2}))?)?$)"));
    return pattern;
}

int number(const QRegularExpressionMatch& match, int group)
{
    // An unmatched group gives an empty view, which converts to 0, so a bare date reads as
    // midnight.
    return match.capturedView(group).toInt();
}

// The fraction's first six digits as microseconds; further digits are below the resolution kept.
qint64 fractionMicroseconds(QStringView digits)
{
    qint64 value = 0;
    for (qsizetype i = 0; i < 6; ++i)
        value = value * 10 + (i < digits.size() ? digits.at(i).digitValue() : 0);
    return value;
}

} // namespace

QString TimestampText::now()
{
    return of(Platform::clock().now());
}

QString TimestampText::of(const QDateTime& time)
{
    return time.toLocalTime().toString(kFormat);
}

std::optional<qint64> TimestampText::toMicroseconds(QStringView text)
{
    const QRegularExpressionMatch match = isoDateTimePattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const QDate date(number(match, 1), number(match, 2), number(match, 3));
    // The QTime carries no milliseconds, so the fraction's full microseconds are added only once,
    // at the end.
    const QTime time(number(match, 4), number(match, 5), number(match, 6));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const qint64 fraction = fractionMicroseconds(match.capturedView(7));

    qint64 milliseconds = 0;
    if (match.hasCaptured(8)) {
        milliseconds = QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch();
    } else if (match.hasCaptured(9)) {
        // For example, "+05:30" gives 19800 seconds. The wall time read as UTC minus that offset
        // is the instant, so 12:00+05:30 is 06:30 UTC.
        const int offsetSeconds = number(match, 10) * kSecondsPerHour + number(match, 11) * kSecondsPerMinute;
        const int sign = match.capturedView(9) == u'-' ? -1 : 1;
        milliseconds =
            QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch() - qint64(sign) * offsetSeconds * 1000;
    } else {
        const QDateTime local(date, time);
        if (!local.isValid())
            return std::nullopt;
        milliseconds = local.toMSecsSinceEpoch();
    }
    // For example, "…T12:00:00.250Z" gives the microseconds of 12:00:00 UTC plus 250000.
    return milliseconds * kMicrosecondsPerMillisecond + fraction;
}
