#pragma once

#include "platform/package_info.h"

// Version and build number as the build recorded them.
class BuildPackageInfo : public PackageInfo
{
public:
    QString appName() const override;
    QString packageName() const override;
    QString version() const override;
    QString buildNumber() const override;
};
