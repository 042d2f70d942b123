/*
 * Reports the app's name, package, version and build from public fields that a test may overwrite;
 * each getter answers its field as it stands.
 */
#pragma once

#include "platform/package_info.h"

struct FakePackageInfo : PackageInfo
{
    QString name = QStringLiteral("Quillbox");
    QString package = QStringLiteral("com.quillbox.app");
    QString versionText = QStringLiteral("1.2.3");
    QString build = QStringLiteral("45");

    QString appName() const override { return name; }
    QString packageName() const override { return package; }
    QString version() const override { return versionText; }
    QString buildNumber() const override { return build; }
};
