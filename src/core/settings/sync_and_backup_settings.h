#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The sync-and-backup section of the user's settings. A value: changes make a new one through copyWith.
class SyncAndBackupSettings
{
public:
    struct Changes
    {
        std::optional<bool> autoSync{};
        std::optional<bool> wifiOnly{};
        std::optional<QString> lastSyncDate{};
    };

    bool autoSync() const { return m_autoSync; }
    bool wifiOnly() const { return m_wifiOnly; }
    // An ISO-8601 time.
    QString lastSyncDate() const { return m_lastSyncDate; }

    SyncAndBackupSettings copyWith(const Changes& changes) const;

    // Takes the section's object; absent or null fields take their defaults. Throws
    // std::invalid_argument for a value of another type.
    static SyncAndBackupSettings fromJson(const nlohmann::ordered_json& section);
    nlohmann::ordered_json toJson() const;

    bool operator==(const SyncAndBackupSettings&) const = default;

private:
    bool m_autoSync = true;
    bool m_wifiOnly = true;
    QString m_lastSyncDate = QStringLiteral("2025-11-11T00:00:00Z");
};
