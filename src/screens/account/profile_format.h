#pragma once

#include <QDateTime>
#include <QString>

class AppLocalizations;

// The profile tab's texts of dates, times and names.
namespace ProfileFormat {

// "October 31, 2025", with the locale's month name and the same pattern in every locale.
QString formatDate(const QDateTime& moment, const AppLocalizations& messages);
// "9:07 AM", "12:00 PM": a 12-hour clock whose AM and PM are the same in every locale.
QString formatTime(const QDateTime& moment);
// "Now", "5 minutes ago", "Yesterday", "3 days ago", or the date from 7 days on, by whole units
// elapsed between `moment` and `now`.
QString formatLastActive(const QDateTime& moment, const QDateTime& now, const AppLocalizations& messages);
// "3.4 KB / 100000 KB".
QString formatStorage(double usedKb, double limitKb);

} // namespace ProfileFormat
