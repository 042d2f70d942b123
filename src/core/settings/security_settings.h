#pragma once

#include <nlohmann/json.hpp>
#include <optional>

// The security section of the user's settings. A value: changes make a new one through copyWith.
class SecuritySettings
{
public:
    struct Changes
    {
        std::optional<bool> twoFA{};
        std::optional<bool> biometricUnlock{};
        std::optional<bool> autoLock{};
    };

    bool twoFA() const { return m_twoFA; }
    bool biometricUnlock() const { return m_biometricUnlock; }
    bool autoLock() const { return m_autoLock; }

    SecuritySettings copyWith(const Changes& changes) const;

    // Takes the section's object; absent or null fields take their defaults. Throws
    // std::invalid_argument for a value of another type.
    static SecuritySettings fromJson(const nlohmann::ordered_json& section);
    nlohmann::ordered_json toJson() const;

    bool operator==(const SecuritySettings&) const = default;

private:
    bool m_twoFA = false;
    bool m_biometricUnlock = true;
    bool m_autoLock = true;
};
