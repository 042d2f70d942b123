#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class AppLocalizations;

// How long ago something happened, as the settings tab words it: "Just now" below a minute
// (also for a moment in the future), then whole minutes, whole hours, and from 24 hours on whole
// days.
namespace RelativeTime {

QString text(const AppLocalizations& texts, qint64 elapsedMicroseconds);

// The text for a stored ISO-8601 time, measured to the clock facility's now; none when the time
// does not parse.
std::optional<QString> since(const AppLocalizations& texts, const QString& isoTime);

} // namespace RelativeTime
