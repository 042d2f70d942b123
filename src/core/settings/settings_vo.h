#pragma once

#include "core/settings/notification_settings.h"
#include "core/settings/privacy_settings.h"
#include "core/settings/security_settings.h"
#include "core/settings/sync_and_backup_settings.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The user's settings: four sections, each always present. A value: changes make a new one
// through copyWith. SettingsStorage decides under which key the document is stored.
class SettingsVO
{
public:
    struct Changes
    {
        std::optional<SecuritySettings> security{};
        std::optional<SyncAndBackupSettings> syncAndBackup{};
        std::optional<NotificationSettings> notifications{};
        std::optional<PrivacySettings> privacy{};
    };

    // The defaults of every field.
    SettingsVO() = default;
    static SettingsVO defaults() { return {}; }

    const SecuritySettings& security() const { return m_security; }
    const SyncAndBackupSettings& syncAndBackup() const { return m_syncAndBackup; }
    const NotificationSettings& notifications() const { return m_notifications; }
    const PrivacySettings& privacy() const { return m_privacy; }

    SettingsVO copyWith(const Changes& changes) const;

    // An absent or null section reads as an empty object, an absent or null field as its default,
    // unknown keys are ignored. Throws std::invalid_argument for a section that is not an object or
    // a field of another type: a damaged document is refused as a whole.
    static SettingsVO fromJson(const nlohmann::ordered_json& document);
    nlohmann::ordered_json toJson() const;

    // The stored form: the compact JSON text of toJson, and its reading. fromJsonText also refuses a
    // text that is not JSON or not an object; its error texts never quote the stored text.
    static SettingsVO fromJsonText(const QString& text);
    QString toJsonText() const;

    bool operator==(const SettingsVO&) const = default;

private:
    SecuritySettings m_security;
    SyncAndBackupSettings m_syncAndBackup;
    NotificationSettings m_notifications;
    PrivacySettings m_privacy;
};
