#include "platform/linux/linux_device_info.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

namespace {

// Firmware files are a line or two; anything longer is not what we are looking for.
constexpr qint64 kMaxFileSize = 4096;

} // namespace

LinuxDeviceInfo::LinuxDeviceInfo(const QString& rootDirectory) : m_root(rootDirectory) {}

QString LinuxDeviceInfo::modelName() const
{
    // Some boards leave the product name blank and only fill in the family or the board.
    for (const char* file :
         {"sys/class/dmi/id/product_name", "sys/class/dmi/id/product_family", "sys/class/dmi/id/board_name"}) {
        const QString name = readTrimmed(QLatin1String(file));
        if (!name.isEmpty())
            return name;
    }
    return {};
}

QString LinuxDeviceInfo::computerName() const
{
    return QSysInfo::machineHostName();
}

QString LinuxDeviceInfo::systemGuid() const
{
    static const QRegularExpression machineId(QStringLiteral("^[0-9a-f]{32}$"));
    const QString id = readTrimmed(QStringLiteral("etc/machine-id")).toLower();
    if (!machineId.match(id).hasMatch())
        return {};
    return QStringList{id.mid(0, 8), id.mid(8, 4), id.mid(12, 4), id.mid(16, 4), id.mid(20)}.join(QLatin1Char('-'));
}

QString LinuxDeviceInfo::readTrimmed(const QString& relativePath) const
{
    QFile file(QDir(m_root).filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(kMaxFileSize)).trimmed();
}
