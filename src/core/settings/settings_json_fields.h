#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

// Field reading shared by the settings sections. An absent or null field takes its default; a field
// of another type is refused as a whole, so that a reader never mixes a damaged document with
// defaults field by field.
namespace SettingsJsonFields {

inline void requireObject(const nlohmann::ordered_json& section, const char* sectionName)
{
    if (!section.is_object())
        throw std::invalid_argument(std::string(sectionName) + " is not an object");
}

inline bool flag(const nlohmann::ordered_json& section, const char* key, bool fallback)
{
    const auto found = section.find(key);
    if (found == section.end() || found->is_null())
        return fallback;
    if (!found->is_boolean())
        throw std::invalid_argument(std::string(key) + " is not a flag");
    return found->get<bool>();
}

inline QString text(const nlohmann::ordered_json& section, const char* key, const QString& fallback)
{
    const auto found = section.find(key);
    if (found == section.end() || found->is_null())
        return fallback;
    if (!found->is_string())
        throw std::invalid_argument(std::string(key) + " is not a text");
    return QString::fromStdString(found->get_ref<const std::string&>());
}

} // namespace SettingsJsonFields
