#pragma once

#include <QString>

class DeviceInfo
{
public:
    virtual ~DeviceInfo() = default;

    // Empty when the platform does not tell.
    virtual QString modelName() const = 0;
    virtual QString computerName() const = 0;
    virtual QString systemGuid() const = 0;
};
