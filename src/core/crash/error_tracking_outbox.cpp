/*
 * Stores and drains the events of a dying process as one <event id>.json file each in a single
 * directory. store writes a file, takeAll reads and removes the files in name order, and clear
 * deletes them without reading. takeAll recovers the event id from the file name, so an id must
 * work as a file name.
 */
#include "core/crash/error_tracking_outbox.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <nlohmann/json.hpp>

namespace {

const QString kSuffix = QStringLiteral(".json");

QStringList storedFiles(const QDir& directory)
{
    return directory.entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
}

} // namespace

ErrorTrackingOutbox::ErrorTrackingOutbox(QString directory) : m_directory(std::move(directory)) {}

bool ErrorTrackingOutbox::store(const QString& eventId, const QByteArray& eventJson) const
{
    // The directory is created on first use, and mkpath also succeeds when it already exists.
    if (!QDir().mkpath(m_directory))
        return false;
    // QSaveFile writes to a temporary file and renames it only on commit, so a half-written event
    // never appears under its final name.
    QSaveFile file(QDir(m_directory).filePath(eventId + kSuffix));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The file is readable and writable by its owner only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(eventJson);
    // False when the write or the rename failed.
    return file.commit();
}

std::vector<std::pair<QString, QByteArray>> ErrorTrackingOutbox::takeAll() const
{
    const QDir directory(m_directory);
    std::vector<std::pair<QString, QByteArray>> events;
    for (const QString& name : storedFiles(directory)) {
        QFile file(directory.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray eventJson = file.readAll();
        file.close();
        // A file that cannot be removed stays unsent, so no event goes out twice; one that is not
        // JSON was not written here and is dropped.
        if (file.remove() && nlohmann::json::accept(eventJson.begin(), eventJson.end()))
            events.emplace_back(name.chopped(kSuffix.size()), std::move(eventJson));
    }
    return events;
}

void ErrorTrackingOutbox::clear() const
{
    const QDir directory(m_directory);
    // Failed removals are ignored; such files stay in place for the next takeAll or clear.
    for (const QString& name : storedFiles(directory))
        QFile::remove(directory.filePath(name));
}
