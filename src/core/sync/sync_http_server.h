#pragma once

#include "core/sync/http_message.h"
#include "core/sync/http_server_limits.h"

#include <QObject>
#include <QTcpServer>

class HttpConnection;

// A small HTTP/1.1 server on every IPv4 interface, answering through the given routes within the
// given limits. Connections over the limit are dropped as they arrive.
class SyncHttpServer : public QObject
{
    Q_OBJECT

public:
    // The routes must outlive the server.
    explicit SyncHttpServer(HttpRoutes& routes, HttpServerLimits limits = {}, QObject* parent = nullptr);
    ~SyncHttpServer() override;

    // False with errorString() when the port cannot be bound.
    bool listen(quint16 port);
    QString errorString() const { return m_server.errorString(); }
    quint16 serverPort() const { return m_server.serverPort(); }
    qsizetype connectionCount() const { return m_connections.size(); }

    // Stops listening and drops every open connection at once.
    void close();

private:
    void acceptPending();

    HttpRoutes& m_routes;
    HttpServerLimits m_limits;
    QTcpServer m_server;
    QList<HttpConnection*> m_connections;
};
