#include "platform/linux/data_directory.h"

#include <QFileInfo>
#include <QStandardPaths>

QString dataDirectory()
{
    QString directory = qEnvironmentVariable("QUILLBOX_DATA_DIR");
    if (directory.isEmpty())
        directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return directory.isEmpty() ? QString() : QFileInfo(directory).absoluteFilePath();
}
