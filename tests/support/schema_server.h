#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>
#include <optional>

// A loopback HTTP host that answers every request with one canned response; without one a request
// waits, its connection open, until answerWaiting(). It keeps the request heads it received.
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

    // Answers the requests that came while there was no response, with the response now set: an
    // answer that comes while the user is at work.
    void answerWaiting()
    {
        for (const QPointer<QTcpSocket>& socket : std::exchange(m_waiting, {})) {
            if (socket)
                answer(socket);
        }
    }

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
            if (response)
                answer(socket);
            else
                m_waiting.append(socket);
        });
    }

    void answer(QTcpSocket* socket)
    {
        const QByteArray body = response->stallAfter ? response->body.left(*response->stallAfter) : response->body;
        socket->write("HTTP/1.1 " + QByteArray::number(response->status) + " Canned\r\n" +
                      "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(response->body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        if (!response->stallAfter)
            socket->disconnectFromHost();
    }

    QList<QPointer<QTcpSocket>> m_waiting;
};
