/*
 * Builds, changes and serializes the privacy section as a value, in the same way as the other
 * settings sections: fromJson refuses a non-object, reads each flag with its default as fallback
 * and applies the three results through copyWith; toJson writes them under the same keys.
 */
#include "core/settings/privacy_settings.h"

#include "core/settings/settings_json_fields.h"

PrivacySettings PrivacySettings::copyWith(const Changes& changes) const
{
    PrivacySettings copy = *this;
    copy.m_hidePasswordByDefault = changes.hidePasswordByDefault.value_or(m_hidePasswordByDefault);
    copy.m_autoClearClipboard = changes.autoClearClipboard.value_or(m_autoClearClipboard);
    copy.m_analyticsEnabled = changes.analyticsEnabled.value_or(m_analyticsEnabled);
    return copy;
}

PrivacySettings PrivacySettings::fromJson(const nlohmann::ordered_json& section)
{
    // A non-object section throws std::invalid_argument naming "privacy" before any field is read.
    SettingsJsonFields::requireObject(section, "privacy");
    const PrivacySettings defaults;
    // For example {"analyticsEnabled": null} gives true, while {"analyticsEnabled": "no"} throws
    // and no section is returned.
    return defaults.copyWith({
        .hidePasswordByDefault =
            SettingsJsonFields::flag(section, "hidePasswordByDefault", defaults.m_hidePasswordByDefault),
        .autoClearClipboard = SettingsJsonFields::flag(section, "autoClearClipboard", defaults.m_autoClearClipboard),
        .analyticsEnabled = SettingsJsonFields::flag(section, "analyticsEnabled", defaults.m_analyticsEnabled),
    });
}

nlohmann::ordered_json PrivacySettings::toJson() const
{
    return {{"hidePasswordByDefault", m_hidePasswordByDefault},
            {"autoClearClipboard", m_autoClearClipboard},
            {"analyticsEnabled", m_analyticsEnabled}};
}
