#pragma once

#include "core/device/device_card_vo.h"

#include <QString>

// Describes the device the app runs on.
class DeviceInfoService
{
public:
    // The trimmed model name, else the computer name; the build's fallback label when both are
    // blank, and its upper-case form when the system cannot be asked.
    static QString resolvePlatformLabel();
    // The card of this device. Never fails: an identifier that cannot be read is left out.
    static DeviceCardVO getCurrentDeviceCard();
};
