/*
 * Converts the profile tab's cached page view to and from ordered JSON. Each card uses its own
 * toJson or fromJson, and the keys are written in the order account, usage, connectedDevices. When
 * reading, a part that is not present is handed to its card parser as an empty object.
 */
#include "core/profile/page_view_vo.h"

#include "core/text/json_members.h"

namespace {

using Json = nlohmann::ordered_json;

const Json& partOf(const Json& json, const char* key)
{
    // The object is a function-local static, so the returned reference stays valid after return. A
    // part that present() reports as absent therefore parses to the card's defaults.
    static const Json empty = Json::object();
    const Json* part = JsonMembers::present(json, key);
    return part ? *part : empty;
}

} // namespace

nlohmann::ordered_json PageViewVO::toJson() const
{
    Json devices = Json::array();
    for (const DeviceCardVO& device : connectedDevices)
        devices.push_back(device.toJson());
    Json json = Json::object();
    json["account"] = account.toJson();
    json["usage"] = usage.toJson();
    json["connectedDevices"] = devices;
    return json;
}

PageViewVO PageViewVO::fromJson(const nlohmann::ordered_json& json)
{
    JsonMembers::requireObject(json, "the page view");
    PageViewVO view{
        .account = AccountCardVO::fromJson(partOf(json, "account")),
        .usage = UsageCardVO::fromJson(partOf(json, "usage")),
    };
    if (const Json* devices = JsonMembers::present(json, "connectedDevices")) {
        if (!devices->is_array())
            throw std::invalid_argument("connectedDevices is not a list");
        for (const Json& device : *devices)
            view.connectedDevices.append(DeviceCardVO::fromJson(device));
    }
    return view;
}
