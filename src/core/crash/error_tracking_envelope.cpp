/*
 * Frames one event for the endpoint as three newline-ended lines: the header, the item header and
 * the event JSON, in that order.
 */
#include "core/crash/error_tracking_envelope.h"

#include <nlohmann/json.hpp>

namespace {

QByteArray line(const nlohmann::ordered_json& json)
{
    return QByteArray::fromStdString(json.dump()) + '\n';
}

} // namespace

QByteArray ErrorTrackingEnvelope::build(const ErrorTrackingDsn& dsn, const QString& eventId,
                                        const QByteArray& eventJson, const QDateTime& sentAt)
{
    // ordered_json keeps the keys in the written order, and the time is converted to UTC first.
    const nlohmann::ordered_json header = {{"event_id", eventId.toStdString()},
                                           {"sent_at", sentAt.toUTC().toString(Qt::ISODateWithMs).toStdString()},
                                           {"dsn", dsn.toString().toStdString()}};
    // length counts the event JSON's bytes without the trailing newline: a 120-byte payload gives
    // "length":120.
    const nlohmann::ordered_json item = {
        {"type", "event"}, {"length", eventJson.size()}, {"content_type", "application/json"}};
    return line(header) + line(item) + eventJson + '\n';
}
