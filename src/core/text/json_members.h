#pragma once

#include "core/text/json_string.h"

#include <QString>
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

// Strict reading of the members of a JSON object received from elsewhere. A member of the wrong
// type is refused with a Refusal, a std::invalid_argument naming the member and the type wanted,
// which also tells both apart for a reader that words them for the user; no value is ever quoted,
// since the objects read here may carry tokens.
namespace JsonMembers {

using Json = nlohmann::ordered_json;

enum class Fault { NotObject, Missing, NotText, MissingOrNotText, NotInteger, OutOfRange, NotFlag, MissingOrNotFlag };

class Refusal : public std::invalid_argument
{
public:
    // `member` is the member's name, or for NotObject what the object is.
    Refusal(Fault fault, const char* member, const char* refusal)
        : std::invalid_argument(std::string(member) + refusal), m_fault(fault), m_member(member)
    {
    }

    Fault fault() const { return m_fault; }
    const std::string& member() const { return m_member; }

private:
    Fault m_fault;
    std::string m_member;
};

inline void requireObject(const Json& json, const char* what)
{
    if (!json.is_object())
        throw Refusal(Fault::NotObject, what, " is not a JSON object");
}

// The member's value, or null when it is absent or null.
inline const Json* present(const Json& json, const char* key)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return nullptr;
    return &*found;
}

inline std::optional<QString> optionalText(const Json& json, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw Refusal(Fault::NotText, key, " is not a text");
    return JsonString::textOf(value->get_ref<const std::string&>());
}

inline QString requiredText(const Json& json, const char* key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string())
        throw Refusal(Fault::MissingOrNotText, key, " is missing or not a text");
    return JsonString::textOf(found->get_ref<const std::string&>());
}

inline int integerValue(const Json& value, const char* key)
{
    if (!value.is_number_integer())
        throw Refusal(Fault::NotInteger, key, " is not an integer");
    if (value.is_number_unsigned() ? value.get<std::uint64_t>() > std::uint64_t(INT_MAX)
                                   : (value.get<std::int64_t>() > INT_MAX || value.get<std::int64_t>() < INT_MIN))
        throw Refusal(Fault::OutOfRange, key, " is out of range");
    return value.get<int>();
}

inline std::optional<int> optionalInteger(const Json& json, const char* key)
{
    const Json* value = present(json, key);
    return value ? std::optional<int>(integerValue(*value, key)) : std::nullopt;
}

inline int requiredInteger(const Json& json, const char* key)
{
    const auto found = json.find(key);
    if (found == json.end())
        throw Refusal(Fault::Missing, key, " is missing");
    return integerValue(*found, key);
}

inline bool requiredFlag(const Json& json, const char* key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_boolean())
        throw Refusal(Fault::MissingOrNotFlag, key, " is missing or not a flag");
    return found->get<bool>();
}

} // namespace JsonMembers
