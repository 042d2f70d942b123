#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// One device as the settings and profile tabs show it.
struct DeviceCardVO
{
    QString platform;
    // Local time of the last activity, ISO-8601 without zone.
    std::optional<QString> lastActivityDate{};
    bool currentDevice = false;
    std::optional<QString> deviceUuid{};

    // `platform`, then `lastActivityDate` when present, `currentDevice`, then `deviceUuid` when present.
    nlohmann::ordered_json toJson() const;
    // Absent or null fields read as "", false or absent. Throws std::invalid_argument for a value
    // of another type.
    static DeviceCardVO fromJson(const nlohmann::ordered_json& json);

    bool operator==(const DeviceCardVO&) const = default;
};
