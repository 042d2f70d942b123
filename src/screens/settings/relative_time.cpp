/*
 * Turns an elapsed time into a localized phrase: below one minute, whole minutes, whole hours,
 * then whole days, all rounded down by integer division.
 */
#include "screens/settings/relative_time.h"

#include "app_localizations.h"
#include "core/text/timestamp_text.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace {

constexpr qint64 kMicrosecondsPerMinute = qint64(60) * 1000 * 1000;

QString pluralSuffix(qint64 count)
{
    // A count below two gets an empty suffix and larger counts get "s": 1 gives "", 3 gives "s".
    return count < 2 ? QString() : QStringLiteral("s");
}

} // namespace

QString RelativeTime::text(const AppLocalizations& texts, qint64 elapsedMicroseconds)
{
    // Truncates: 119 seconds gives 1 minute; a negative span gives 0 or less and so "Just now".
    const qint64 minutes = elapsedMicroseconds / kMicrosecondsPerMinute;
    const qint64 hours = minutes / 60;
    if (minutes < 1)
        return texts.settingsJustNow();
    if (minutes < 60)
        return texts.profileMinuteAgo(minutes, pluralSuffix(minutes));
    // Whole days only: 47 hours gives 1 day, 48 hours gives 2.
    if (hours >= 24)
        return texts.settingsDaysAgo(hours / 24, pluralSuffix(hours / 24));
    return texts.profileHourAgo(hours, pluralSuffix(hours));
}

std::optional<QString> RelativeTime::since(const AppLocalizations& texts, const QString& isoTime)
{
    const std::optional<qint64> then = TimestampText::toMicroseconds(isoTime);
    if (!then)
        return std::nullopt;
    // Milliseconds times 1000 puts now in the same microsecond unit as the parsed time.
    const qint64 now = Platform::clock().now().toMSecsSinceEpoch() * 1000;
    return text(texts, now - *then);
}
