#pragma once

#include <QLocalServer>
#include <QObject>

class QLocalSocket;

// Keeps one running program per user and data folder. A later launch finds the running one
// through a local socket, asks it to come forward and ends.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // `serverName` is the socket's full path.
    explicit SingleInstance(const QString& serverName, QObject* parent = nullptr);

    // A socket in the user's private runtime folder, distinct per user and per data folder, so a
    // test run with its own QUILLBOX_DATA_DIR never reaches the user's real instance. The folder is
    // made when it is missing, so that every path to it gives the same name.
    static QString defaultServerName();

    // True when this process is now the running instance. False when another instance answered:
    // it has been asked to come forward, and this process should end.
    bool claim();

signals:
    void activationRequested();

private:
    bool handOver() const;
    void receive(QLocalSocket* client);

    QString m_name;
    QLocalServer m_server;
};
