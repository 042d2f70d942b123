#pragma once

#include <nlohmann/json.hpp>
#include <optional>

// The notifications section of the user's settings. A value: changes make a new one through copyWith.
class NotificationSettings
{
public:
    struct Changes
    {
        std::optional<bool> securityAlert{};
        std::optional<bool> passwordExpiryReminder{};
        std::optional<bool> loginNotification{};
    };

    bool securityAlert() const { return m_securityAlert; }
    bool passwordExpiryReminder() const { return m_passwordExpiryReminder; }
    bool loginNotification() const { return m_loginNotification; }

    NotificationSettings copyWith(const Changes& changes) const;

    // Takes the section's object; absent or null fields take their defaults. Throws
    // std::invalid_argument for a value of another type.
    static NotificationSettings fromJson(const nlohmann::ordered_json& section);
    nlohmann::ordered_json toJson() const;

    bool operator==(const NotificationSettings&) const = default;

private:
    bool m_securityAlert = true;
    bool m_passwordExpiryReminder = true;
    bool m_loginNotification = false;
};
