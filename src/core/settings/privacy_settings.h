#pragma once

#include <nlohmann/json.hpp>
#include <optional>

// The privacy section of the user's settings. A value: changes make a new one through copyWith.
class PrivacySettings
{
public:
    struct Changes
    {
        std::optional<bool> hidePasswordByDefault{};
        std::optional<bool> autoClearClipboard{};
        std::optional<bool> analyticsEnabled{};
    };

    bool hidePasswordByDefault() const { return m_hidePasswordByDefault; }
    bool autoClearClipboard() const { return m_autoClearClipboard; }
    bool analyticsEnabled() const { return m_analyticsEnabled; }

    PrivacySettings copyWith(const Changes& changes) const;

    // Takes the section's object; absent or null fields take their defaults. Throws
    // std::invalid_argument for a value of another type.
    static PrivacySettings fromJson(const nlohmann::ordered_json& section);
    nlohmann::ordered_json toJson() const;

    bool operator==(const PrivacySettings&) const = default;

private:
    bool m_hidePasswordByDefault = true;
    bool m_autoClearClipboard = true;
    bool m_analyticsEnabled = true;
};
