/*
 * Builds, changes and serializes the sync and backup section as a value: two flags and a sync date
 * kept as text. fromJson refuses a non-object, reads each field with its default as fallback and
 * applies them through copyWith; toJson writes the three keys back.
 */
#include "core/settings/sync_and_backup_settings.h"

#include "core/settings/settings_json_fields.h"

SyncAndBackupSettings SyncAndBackupSettings::copyWith(const Changes& changes) const
{
    SyncAndBackupSettings copy = *this;
    copy.m_autoSync = changes.autoSync.value_or(m_autoSync);
    copy.m_wifiOnly = changes.wifiOnly.value_or(m_wifiOnly);
    // The date is a text copied as given; nothing here parses or checks it.
    copy.m_lastSyncDate = changes.lastSyncDate.value_or(m_lastSyncDate);
    return copy;
}

SyncAndBackupSettings SyncAndBackupSettings::fromJson(const nlohmann::ordered_json& section)
{
    SettingsJsonFields::requireObject(section, "syncAndBackup");
    const SyncAndBackupSettings defaults;
    return defaults.copyWith({
        .autoSync = SettingsJsonFields::flag(section, "autoSync", defaults.m_autoSync),
        .wifiOnly = SettingsJsonFields::flag(section, "wifiOnly", defaults.m_wifiOnly),
        .lastSyncDate = SettingsJsonFields::text(section, "lastSyncDate", defaults.m_lastSyncDate),
    });
}

nlohmann::ordered_json SyncAndBackupSettings::toJson() const
{
    // toStdString gives UTF-8, the encoding nlohmann strings hold.
    return {{"autoSync", m_autoSync}, {"wifiOnly", m_wifiOnly}, {"lastSyncDate", m_lastSyncDate.toStdString()}};
}
