/*
 * Turns profile values into display text. formatDate builds "month day, year" from a table of
 * month member functions, and formatTime gives a 12-hour clock. formatLastActive picks a relative
 * phrase by whole elapsed units and falls back to formatDate. formatStorage prints two kilobyte
 * figures.
 */
#include "screens/account/profile_format.h"

#include "app_localizations.h"

namespace ProfileFormat {

QString formatDate(const QDateTime& moment, const AppLocalizations& messages)
{
    using Month = QString (AppLocalizations::*)() const;
    static constexpr Month kMonths[] = {
        &AppLocalizations::profileMonthJanuary,   &AppLocalizations::profileMonthFebruary,
        &AppLocalizations::profileMonthMarch,     &AppLocalizations::profileMonthApril,
        &AppLocalizations::profileMonthMay,       &AppLocalizations::profileMonthJune,
        &AppLocalizations::profileMonthJuly,      &AppLocalizations::profileMonthAugust,
        &AppLocalizations::profileMonthSeptember, &AppLocalizations::profileMonthOctober,
        &AppLocalizations::profileMonthNovember,  &AppLocalizations::profileMonthDecember,
    };
    const QDate date = moment.date();
    // Months 1 to 12 pick entries 0 to 11. For example, 31 October 2025 takes profileMonthOctober,
    // then 31, then 2025.
    return QStringLiteral("%1 %2, %3").arg((messages.*kMonths[date.month() - 1])()).arg(date.day()).arg(date.year());
}

QString formatTime(const QDateTime& moment)
{
    const int hour = moment.time().hour();
    // Hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM. Minutes are padded to two digits, giving
    // 9:07.
    const int shownHour = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(shownHour)
        .arg(moment.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString formatLastActive(const QDateTime& moment, const QDateTime& now, const AppLocalizations& messages)
{
    const qint64 seconds = moment.secsTo(now);
    const auto suffix = [](qint64 count) { return count == 1 ? QString() : QStringLiteral("s"); };
    // A moment after now gives negative seconds, which also reads as now.
    if (seconds < 60)
        return messages.profileNow();
    // Units are whole and truncated, so 150 seconds is 2 minutes. A count of 1 gets no "s" and 2
    // gets "s".
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return messages.profileMinuteAgo(minutes, suffix(minutes));
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return messages.profileHourAgo(hours, suffix(hours));
    const qint64 days = hours / 24;
    // Days count 24-hour periods, not calendar days. So 23 hours stays in hours, 25 hours is
    // Yesterday, 48 hours is 2 days ago, and 168 hours shows the date.
    if (days == 1)
        return messages.profileYesterday();
    if (days < 7)
        return messages.profileDaysAgo(days);
    return formatDate(moment, messages);
}

QString formatStorage(double usedKb, double limitKb)
{
    // The used figure gets one decimal and the limit none.
    return QStringLiteral("%1 KB / %2 KB").arg(usedKb, 0, 'f', 1).arg(limitKb, 0, 'f', 0);
}

} // namespace ProfileFormat
