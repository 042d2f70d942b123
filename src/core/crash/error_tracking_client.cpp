/*
 * Builds, filters and ships events: newEvent stamps an event from the options, approved runs the
 * before-send hook and serializes whatever survives, and send wraps that JSON in an envelope for
 * the platform transport along with the auth header. send expects the event id and the JSON that
 * approved produced; an event the hook drops never reaches the transport.
 */
#include "core/crash/error_tracking_client.h"

#include "core/crash/error_tracking_envelope.h"
#include "platform/error_tracking_transport.h"
#include "platform/platform.h"

#include <QUuid>
#include <utility>

ErrorTrackingClient::ErrorTrackingClient(ErrorTrackingOptions options) : m_options(std::move(options)) {}

ErrorTrackingEvent ErrorTrackingClient::newEvent(const QString& level) const
{
    ErrorTrackingEvent event;
    // Id128 gives 32 hex digits with no braces or hyphens.
    event.eventId = QUuid::createUuid().toString(QUuid::Id128);
    // The system clock, not the clock facility: a dying process may have lost its facilities.
    event.timestamp = QDateTime::currentDateTimeUtc();
    event.level = level;
    event.release = m_options.release;
    event.dist = m_options.dist;
    event.environment = m_options.environment;
    // qVersion reports the Qt library the process is running on, which may differ from the headers
    // it was built with.
    event.tags = {{QStringLiteral("qt_version"), QString::fromLatin1(qVersion())}};
    return event;
}

std::optional<QByteArray> ErrorTrackingClient::approved(const ErrorTrackingEvent& event) const
{
    // With no hook set, the event passes unchanged.
    const std::optional<ErrorTrackingEvent> outgoing = m_options.beforeSend ? m_options.beforeSend(event) : event;
    if (!outgoing)
        return std::nullopt;
    return QByteArray::fromStdString(outgoing->toJson().dump());
}

void ErrorTrackingClient::send(const QString& eventId, const QByteArray& eventJson, AsyncReply<bool> delivered) const
{
    const QByteArray envelope =
        ErrorTrackingEnvelope::build(m_options.dsn, eventId, eventJson, QDateTime::currentDateTimeUtc());
    Platform::errorTrackingTransport().send(m_options.dsn.envelopeEndpoint(), authHeader(), envelope,
                                            std::move(delivered));
}

QByteArray ErrorTrackingClient::authHeader() const
{
    return (QStringLiteral("Sentry sentry_version=7, sentry_client=") + m_options.clientName +
            QStringLiteral(", sentry_key=") + m_options.dsn.publicKey())
        .toUtf8();
}
