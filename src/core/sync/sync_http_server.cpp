/*
 * Wraps a QTcpServer listening on every IPv4 interface. Each accepted socket becomes an
 * HttpConnection that answers through the shared routes and limits. The server tracks live
 * connections so it can enforce maxConnections and abort them all in close().
 */
#include "core/sync/sync_http_server.h"

#include "core/sync/http_connection.h"

#include <QTcpSocket>

SyncHttpServer::SyncHttpServer(HttpRoutes& routes, HttpServerLimits limits, QObject* parent)
    : QObject(parent), m_routes(routes), m_limits(limits)
{
    connect(&m_server, &QTcpServer::newConnection, this, &SyncHttpServer::acceptPending);
}

SyncHttpServer::~SyncHttpServer()
{
    close();
}

bool SyncHttpServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::AnyIPv4, port);
}

void SyncHttpServer::close()
{
    m_server.close();
    // The list is taken out first and each connection is disconnected from this object before it
    // is aborted. That way its closed handler cannot edit the list while the loop walks it.
    for (HttpConnection* connection : std::exchange(m_connections, {})) {
        disconnect(connection, nullptr, this, nullptr);
        connection->abort();
    }
}

void SyncHttpServer::acceptPending()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Counts only connections that have not closed yet. With maxConnections 2 and two open, a
        // third socket is aborted at once and never reaches the routes.
        if (m_connections.size() >= m_limits.maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* connection = new HttpConnection(socket, m_routes, m_limits, this);
        m_connections.append(connection);
        // Removing on closed frees a slot, so later arrivals are admitted again.
        connect(connection, &HttpConnection::closed, this, [this, connection] { m_connections.removeOne(connection); });
    }
}
