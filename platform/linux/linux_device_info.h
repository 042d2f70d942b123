#pragma once

#include "platform/device_info.h"

// The machine's model from the firmware's DMI tables and its identity from systemd's machine id.
// The root folder is a constructor argument so tests can lay out their own /sys and /etc.
class LinuxDeviceInfo : public DeviceInfo
{
public:
    explicit LinuxDeviceInfo(const QString& rootDirectory = QStringLiteral("/"));

    QString modelName() const override;
    QString computerName() const override;
    // The machine id in UUID form (8-4-4-4-12, lower case); empty when it cannot be read.
    QString systemGuid() const override;

private:
    QString readTrimmed(const QString& relativePath) const;

    QString m_root;
};
