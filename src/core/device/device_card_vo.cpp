/*
 * Converts a DeviceCardVO to and from JSON: optional members are written only when set and read
 * through the shared JsonMembers helpers, with a local strict check for the boolean flag.
 */
#include "core/device/device_card_vo.h"

#include "core/text/json_members.h"

#include <stdexcept>
#include <string>

namespace {

using JsonMembers::Json;
using JsonMembers::optionalText;
using JsonMembers::present;

// A missing key reads false; any non-boolean value throws an error that names the key, such as
// "currentDevice is not a flag".
bool flag(const Json& json, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return false;
    if (!value->is_boolean())
        throw std::invalid_argument(std::string(key) + " is not a flag");
    return value->get<bool>();
}

} // namespace

nlohmann::ordered_json DeviceCardVO::toJson() const
{
    // ordered_json keeps insertion order, so the keys come out in the order they are written
    // below.
    Json json = Json::object();
    json["platform"] = platform.toStdString();
    if (lastActivityDate)
        json["lastActivityDate"] = lastActivityDate->toStdString();
    json["currentDevice"] = currentDevice;
    if (deviceUuid)
        json["deviceUuid"] = deviceUuid->toStdString();
    return json;
}

DeviceCardVO DeviceCardVO::fromJson(const nlohmann::ordered_json& json)
{
    // A non-object is rejected before any field is read.
    if (!json.is_object())
        throw std::invalid_argument("the device card is not a JSON object");
    return DeviceCardVO{
        .platform = optionalText(json, "platform").value_or(QString()),
        .lastActivityDate = optionalText(json, "lastActivityDate"),
        .currentDevice = flag(json, "currentDevice"),
        .deviceUuid = optionalText(json, "deviceUuid"),
    };
}
