#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>
#include <optional>

// A loopback HTTP host that answers every request with one canned response, or never answers at
// all when there is none; it keeps the request heads it received.
class SchemaServer : public QTcpServer
{
public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        // Sends the head and this much of the body, then falls silent with the connection open.
        std::optional<qsizetype> stallAfter;
    };

    std::optional<Response> response;
    QList<QByteArray> requests;

    SchemaServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                serve(socket);
        });
    }

    QUrl schemaUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/schema.json").arg(serverPort())); }

private:
    void serve(QTcpSocket* socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            *received += socket->readAll();
            const qsizetype headEnd = received->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            requests.append(received->left(headEnd));
            if (!response)
                return;
            const QByteArray body = response->stallAfter ? response->body.left(*response->stallAfter) : response->body;
            socket->write("HTTP/1.1 " + QByteArray::number(response->status) + " Canned\r\n" +
                          "Content-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(response->body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            if (!response->stallAfter)
                socket->disconnectFromHost();
        });
    }
};
