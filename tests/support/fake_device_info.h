/*
 * Reports a device identity from public fields with fixed defaults, which a test can overwrite
 * before the code reads them.
 */
#pragma once

#include "platform/device_info.h"

struct FakeDeviceInfo : DeviceInfo
{
    QString model = QStringLiteral("ThinkPad X1 Carbon");
    QString computer = QStringLiteral("test-host");
    QString guid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

    QString modelName() const override { return model; }
    QString computerName() const override { return computer; }
    QString systemGuid() const override { return guid; }
};
