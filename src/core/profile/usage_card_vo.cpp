/*
 * Serialises the usage and account cards for the page view cache and reads them back. Counts and
 * storage accept any JSON number, and other types are rejected with std::invalid_argument.
 */
#include "core/profile/usage_card_vo.h"

#include "core/text/json_members.h"

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

const Json* number(const Json& json, const char* key)
{
    const Json* value = JsonMembers::present(json, key);
    // An absent key yields a null pointer, which callers turn into zero.
    if (value && !value->is_number())
        throw std::invalid_argument(std::string(key) + " is not a number");
    return value;
}

int count(const Json& json, const char* key)
{
    const Json* value = number(json, key);
    if (!value)
        return 0;
    if (value->is_number_integer())
        return JsonMembers::integerValue(*value, key);
    // Floating counts are cut toward zero, so 3.9 gives 3 and -2.5 gives -2.
    const double truncated = std::trunc(value->get<double>());
    // The check is written as a negated <=, so a NaN, which compares false, is rejected along with
    // values beyond INT_MAX.
    if (!(std::abs(truncated) <= INT_MAX))
        throw std::invalid_argument(std::string(key) + " is out of range");
    return static_cast<int>(truncated);
}

} // namespace

nlohmann::ordered_json UsageCardVO::toJson() const
{
    Json json = Json::object();
    json["totalPasswords"] = totalPasswords;
    json["totalCategories"] = totalCategories;
    if (lastActivityDate)
        json["lastActivityDate"] = lastActivityDate->toStdString();
    json["storageUsed"] = storageUsed;
    return json;
}

UsageCardVO UsageCardVO::fromJson(const nlohmann::ordered_json& json)
{
    JsonMembers::requireObject(json, "usage");
    const Json* storage = number(json, "storageUsed");
    return UsageCardVO{
        .totalPasswords = count(json, "totalPasswords"),
        .totalCategories = count(json, "totalCategories"),
        .lastActivityDate = JsonMembers::optionalText(json, "lastActivityDate"),
        .storageUsed = storage ? storage->get<double>() : 0.0,
    };
}

nlohmann::ordered_json AccountCardVO::toJson() const
{
    Json json = Json::object();
    json["email"] = email.toStdString();
    if (createDate)
        json["createDate"] = createDate->toStdString();
    return json;
}

AccountCardVO AccountCardVO::fromJson(const nlohmann::ordered_json& json)
{
    JsonMembers::requireObject(json, "account");
    return AccountCardVO{
        .email = JsonMembers::optionalText(json, "email").value_or(QString()),
        .createDate = JsonMembers::optionalText(json, "createDate"),
    };
}
