#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

// Events of a process that is about to die wait here, one file per event, until the next start
// sends them: a request cannot complete once the process is going down. Files are readable by the
// user only.
class ErrorTrackingOutbox
{
public:
    explicit ErrorTrackingOutbox(QString directory);

    // Synchronous, best effort: answers false when the file could not be written.
    bool store(const QString& eventId, const QByteArray& eventJson) const;
    // Every stored event as (event id, event JSON), each removed from the outbox as it is taken.
    std::vector<std::pair<QString, QByteArray>> takeAll() const;
    void clear() const;

private:
    QString m_directory;
};
