#pragma once

#include "core/crash/error_tracking_dsn.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The envelope that carries one event: a header line (event id, time of sending, DSN), an item
// header line and the event's JSON, each ended by a newline.
class ErrorTrackingEnvelope
{
public:
    static QByteArray build(const ErrorTrackingDsn& dsn, const QString& eventId, const QByteArray& eventJson,
                            const QDateTime& sentAt);
};
