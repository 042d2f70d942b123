#include "core/account/user_info_po.h"

#include "core/text/json_members.h"

namespace {

using Json = nlohmann::ordered_json;

void putText(Json& json, const char* key, const std::optional<QString>& value)
{
    if (value)
        json[key] = value->toStdString();
}

} // namespace

UserInfoPO UserInfoPO::fromJson(const nlohmann::ordered_json& json)
{
    JsonMembers::requireObject(json, "the user info");
    return UserInfoPO{
        .userId = JsonMembers::requiredText(json, "userId"),
        .name = JsonMembers::requiredText(json, "name"),
        .email = JsonMembers::optionalText(json, "email"),
        .sex = JsonMembers::optionalInteger(json, "sex"),
        .icon = JsonMembers::optionalText(json, "icon"),
        .address = JsonMembers::optionalText(json, "address"),
        .motherLang = JsonMembers::requiredInteger(json, "motherLang"),
        .wechat = JsonMembers::optionalText(json, "wechat"),
        .entWechat = JsonMembers::optionalText(json, "entWechat"),
        .dingtalk = JsonMembers::optionalText(json, "dingtalk"),
    };
}

nlohmann::ordered_json UserInfoPO::toJson() const
{
    Json json = Json::object();
    json["userId"] = userId.toStdString();
    json["name"] = name.toStdString();
    putText(json, "email", email);
    if (sex)
        json["sex"] = *sex;
    putText(json, "icon", icon);
    putText(json, "address", address);
    json["motherLang"] = motherLang;
    putText(json, "wechat", wechat);
    putText(json, "entWechat", entWechat);
    putText(json, "dingtalk", dingtalk);
    return json;
}
