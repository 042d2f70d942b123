#include "single_instance.h"

#include "platform/linux/data_directory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <unistd.h>

namespace {

const QByteArray kActivateMessage = QByteArrayLiteral("activate\n");
constexpr qint64 kMaxMessageSize = 64;
constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 1000;
constexpr int kLockTimeoutMs = 3000;

} // namespace

SingleInstance::SingleInstance(const QString& serverName, QObject* parent) : QObject(parent), m_name(serverName)
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server.nextPendingConnection())
            receive(client);
    });
}

QString SingleInstance::defaultServerName()
{
    // The folder's own name: a second path to the same folder must not start a second instance on
    // the same store.
    const QByteArray identity = QByteArray::number(::getuid()) + ':' + canonicalDataDirectory().toUtf8();
    const QByteArray digest = QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(16);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtime.isEmpty() ? QDir::tempPath() : runtime)
        .filePath(QStringLiteral("quillbox-") + QString::fromLatin1(digest));
}

bool SingleInstance::claim()
{
    // Two launches at the same moment would otherwise both find no one, and the second would
    // remove the first one's fresh socket. QLockFile takes over a lock whose owner has died; a
    // lock still held after the wait belongs to a hung launch, which must not keep this one out.
    QLockFile lock(m_name + QStringLiteral(".lock"));
    lock.tryLock(kLockTimeoutMs);

    if (handOver())
        return false;
    // Nobody answered, so a socket file left here is a crashed instance's and would block listen().
    QLocalServer::removeServer(m_name);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_name))
        qWarning("A later launch cannot bring this window forward: %s", qPrintable(m_server.errorString()));
    return true;
}

bool SingleInstance::handOver() const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(kActivateMessage);
    socket.waitForBytesWritten(kWriteTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::receive(QLocalSocket* client)
{
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    const auto read = [this, client] {
        if (client->canReadLine()) {
            if (client->readLine(kMaxMessageSize) == kActivateMessage)
                emit activationRequested();
            client->disconnectFromServer();
        } else if (client->bytesAvailable() >= kMaxMessageSize) {
            client->abort();
        }
    };
    connect(client, &QLocalSocket::readyRead, this, read);
    read();
}
