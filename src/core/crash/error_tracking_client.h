#pragma once

#include "core/crash/error_tracking_dsn.h"
#include "core/crash/error_tracking_event.h"
#include "platform/async_reply.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

struct ErrorTrackingOptions
{
    ErrorTrackingDsn dsn;
    QString release;
    std::optional<QString> dist;
    QString environment;
    // Names this client in the auth header: "quillbox/<version>".
    QString clientName;
    // Sees every event before it leaves; none drops it.
    std::function<std::optional<ErrorTrackingEvent>(const ErrorTrackingEvent&)> beforeSend;
};

// Our own client for the error-tracking endpoint: stamps events with the release, the
// distribution and the environment, runs the before-send hook, and hands envelopes to the
// platform's transport. It collects no personal data: no user, no request, no host name, no
// environment variables, no breadcrumbs.
class ErrorTrackingClient
{
public:
    explicit ErrorTrackingClient(ErrorTrackingOptions options);

    // A new event of this client; `level` is "fatal" or "error".
    ErrorTrackingEvent newEvent(const QString& level) const;
    // The event's JSON as it would leave the machine, or none when the hook drops it.
    std::optional<QByteArray> approved(const ErrorTrackingEvent& event) const;
    // Sends an approved event in its envelope.
    void send(const QString& eventId, const QByteArray& eventJson, AsyncReply<bool> delivered) const;

    // "Sentry sentry_version=7, sentry_client=<client name>, sentry_key=<public key>"
    QByteArray authHeader() const;

private:
    ErrorTrackingOptions m_options;
};
