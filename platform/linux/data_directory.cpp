/*
 * Finds the app's data folder from the environment or Qt's standard paths, makes it owner-only
 * when it is missing, and resolves it to its canonical path.
 */
#include "platform/linux/data_directory.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString dataDirectory()
{
    QString directory = qEnvironmentVariable("QUILLBOX_DATA_DIR");
    if (directory.isEmpty())
        directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return directory.isEmpty() ? QString() : QFileInfo(directory).absoluteFilePath();
}

bool makePrivateDirectory(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    // mkpath makes any missing parent folders with default rights; only the last folder gets
    // owner-only rights.
    const bool made = QDir().mkpath(QFileInfo(path).absolutePath()) &&
                      QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Another process may make the folder between the check and mkdir, and finding it there
    // afterwards still counts as success.
    return made || QFileInfo(path).isDir();
}

QString canonicalDataDirectory()
{
    const QString directory = dataDirectory();
    if (directory.isEmpty() || !makePrivateDirectory(directory))
        return directory;
    const QString canonical = QFileInfo(directory).canonicalFilePath();
    return canonical.isEmpty() ? directory : canonical;
}
