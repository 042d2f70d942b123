/*
 * Turns an event into the endpoint's JSON. Helpers build frames and exceptions, which end up
 * nested under exception.values, and each optional part appears only when it is set. ordered_json
 * keeps every key in insertion order.
 */
#include "core/crash/error_tracking_event.h"

namespace {

using Json = nlohmann::ordered_json;

std::string text(const QString& value)
{
    return value.toStdString();
}

std::string address(quint64 value)
{
    // Lower-case hex with a 0x prefix: 4096 gives "0x1000".
    return "0x" + QString::number(value, 16).toStdString();
}

Json frameJson(const ErrorTrackingStackFrame& frame)
{
    Json json = Json::object();
    // An empty name or a zero module address is left out rather than sent blank, while the
    // instruction address is always present.
    if (!frame.function.isEmpty())
        json["function"] = text(frame.function);
    if (!frame.module.isEmpty())
        json["package"] = text(frame.module);
    json["instruction_addr"] = address(frame.instructionAddress);
    if (frame.moduleAddress != 0)
        json["image_addr"] = address(frame.moduleAddress);
    return json;
}

Json exceptionJson(const ErrorTrackingException& exception)
{
    Json frames = Json::array();
    for (const ErrorTrackingStackFrame& frame : exception.frames)
        frames.push_back(frameJson(frame));
    // mechanism carries both how the error was caught and whether it was handled.
    return {{"type", text(exception.type)},
            {"value", text(exception.value)},
            {"mechanism", {{"type", text(exception.mechanism)}, {"handled", exception.handled}}},
            {"stacktrace", {{"frames", frames}}}};
}

} // namespace

nlohmann::ordered_json ErrorTrackingEvent::toJson() const
{
    // The timestamp is written in UTC with milliseconds, whatever the zone of the stored value.
    Json json = {{"event_id", text(eventId)},
                 {"timestamp", text(timestamp.toUTC().toString(Qt::ISODateWithMs))},
                 {"platform", "native"},
                 {"level", text(level)},
                 {"release", text(release)}};
    if (dist)
        json["dist"] = text(*dist);
    json["environment"] = text(environment);
    if (message)
        json["message"] = {{"formatted", text(*message)}};
    // An event with no exceptions, such as a bare message, gets no exception key at all.
    if (!exceptions.empty()) {
        Json values = Json::array();
        for (const ErrorTrackingException& exception : exceptions)
            values.push_back(exceptionJson(exception));
        json["exception"] = {{"values", values}};
    }
    if (!tags.empty()) {
        Json tagsJson = Json::object();
        // A repeated tag name keeps only its last value, because each assignment overwrites the
        // key.
        for (const auto& [name, value] : tags)
            tagsJson[text(name)] = text(value);
        json["tags"] = tagsJson;
    }
    return json;
}
