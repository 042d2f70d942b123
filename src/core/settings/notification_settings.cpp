/*
 * Builds, changes and serializes the notifications section as a value. fromJson checks that the
 * section is an object, reads each flag through SettingsJsonFields and lays the results onto a
 * default instance with copyWith, so one wrong-typed field throws before any value is made; toJson
 * writes the same three keys back.
 */
#include "core/settings/notification_settings.h"

#include "core/settings/settings_json_fields.h"

NotificationSettings NotificationSettings::copyWith(const Changes& changes) const
{
    // Starting from a copy keeps every field the Changes leave empty, e.g.
    // Changes{.loginNotification = true} changes only that flag.
    NotificationSettings copy = *this;
    copy.m_securityAlert = changes.securityAlert.value_or(m_securityAlert);
    copy.m_passwordExpiryReminder = changes.passwordExpiryReminder.value_or(m_passwordExpiryReminder);
    copy.m_loginNotification = changes.loginNotification.value_or(m_loginNotification);
    return copy;
}

NotificationSettings NotificationSettings::fromJson(const nlohmann::ordered_json& section)
{
    SettingsJsonFields::requireObject(section, "notifications");
    // The defaults serve both as the fallbacks for absent or null fields and as the base the read
    // values are laid onto.
    const NotificationSettings defaults;
    return defaults.copyWith({
        .securityAlert = SettingsJsonFields::flag(section, "securityAlert", defaults.m_securityAlert),
        .passwordExpiryReminder =
            SettingsJsonFields::flag(section, "passwordExpiryReminder", defaults.m_passwordExpiryReminder),
        .loginNotification = SettingsJsonFields::flag(section, "loginNotification", defaults.m_loginNotification),
    });
}

nlohmann::ordered_json NotificationSettings::toJson() const
{
    return {{"securityAlert", m_securityAlert},
            {"passwordExpiryReminder", m_passwordExpiryReminder},
            {"loginNotification", m_loginNotification}};
}
