/*
 * Answers the package queries with fixed name texts, and with the version and build number
 * compiled in from BuildSettings, read as Latin-1.
 */
#include "platform/linux/build_package_info.h"

#include "build_settings.h"

QString BuildPackageInfo::appName() const
{
    return QStringLiteral("Quillbox");
}

QString BuildPackageInfo::packageName() const
{
    return QStringLiteral("com.quillbox.app");
}

QString BuildPackageInfo::version() const
{
    return QString::fromLatin1(BuildSettings::kVersion);
}

QString BuildPackageInfo::buildNumber() const
{
    return QString::fromLatin1(BuildSettings::kBuildNumber);
}
