#include "core/account/user_login_result.h"

#include "core/text/json_members.h"

UserLoginResult UserLoginResult::fromJson(const nlohmann::ordered_json& json)
{
    JsonMembers::requireObject(json, "the login result");
    return UserLoginResult{
        .userId = JsonMembers::requiredText(json, "userId"),
        .sessionKey = JsonMembers::requiredText(json, "sessionKey"),
        .sex = JsonMembers::optionalInteger(json, "sex"),
        .success = JsonMembers::requiredFlag(json, "success"),
    };
}

nlohmann::ordered_json UserLoginResult::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["userId"] = userId.toStdString();
    json["sessionKey"] = sessionKey.toStdString();
    if (sex)
        json["sex"] = *sex;
    json["success"] = success;
    return json;
}
