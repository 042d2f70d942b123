/*
 * Builds, changes and serializes the security section as a value: fromJson refuses a non-object
 * and reads the three flags over the defaults, and toJson writes them back under the same keys.
 */
#include "core/settings/security_settings.h"

#include "core/settings/settings_json_fields.h"

SecuritySettings SecuritySettings::copyWith(const Changes& changes) const
{
    SecuritySettings copy = *this;
    copy.m_twoFA = changes.twoFA.value_or(m_twoFA);
    copy.m_biometricUnlock = changes.biometricUnlock.value_or(m_biometricUnlock);
    copy.m_autoLock = changes.autoLock.value_or(m_autoLock);
    return copy;
}

SecuritySettings SecuritySettings::fromJson(const nlohmann::ordered_json& section)
{
    SettingsJsonFields::requireObject(section, "security");
    const SecuritySettings defaults;
    // Absent or null flags keep the defaults, so {} gives twoFA false, biometricUnlock true and
    // autoLock true.
    return defaults.copyWith({
        .twoFA = SettingsJsonFields::flag(section, "twoFA", defaults.m_twoFA),
        .biometricUnlock = SettingsJsonFields::flag(section, "biometricUnlock", defaults.m_biometricUnlock),
        .autoLock = SettingsJsonFields::flag(section, "autoLock", defaults.m_autoLock),
    });
}

nlohmann::ordered_json SecuritySettings::toJson() const
{
    return {{"twoFA", m_twoFA}, {"biometricUnlock", m_biometricUnlock}, {"autoLock", m_autoLock}};
}
