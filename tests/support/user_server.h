#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <optional>

// An HTTP server on loopback (the user server, a sync peer, a token endpoint), scripted per test:
// each request takes the next queued answer (the last one repeats), or gets none at all when the
// queue is empty. It records every request it has read whole, however it then answers.
class UserServer : public QTcpServer
{
public:
    enum class Delivery {
        Whole,
        // The connection is closed once the request has been read.
        Unanswered,
        // The head and half the body, then the connection is closed.
        HalfBody,
        // Nothing at all, with the connection left open.
        Silent,
    };

    struct Answer
    {
        int httpStatus = 200;
        QByteArray body;
        Delivery delivery = Delivery::Whole;
        // Further header lines, each ending in CRLF.
        QByteArray headers{};
    };

    struct Request
    {
        QByteArray method;
        QByteArray path;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    QList<Answer> answers;
    QList<Request> requests;
    // When set, answers every request in place of the queue.
    std::function<Answer(const Request&)> respond;

    UserServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                serve(socket);
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    // An envelope answer with HTTP status 200.
    void answer(const QByteArray& body, int httpStatus = 200) { answers.append({httpStatus, body}); }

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
            Request request;
            const QList<QByteArray> lines = received->left(headEnd).split('\n');
            const QList<QByteArray> start = lines.front().trimmed().split(' ');
            request.method = start.value(0);
            request.path = start.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            if (received->size() < headEnd + 4 + length)
                return;
            request.body = received->mid(headEnd + 4, length);
            received->clear();
            requests.append(request);
            if (!respond && answers.isEmpty())
                return;
            const Answer answer = respond              ? respond(request)
                                  : answers.size() > 1 ? answers.takeFirst()
                                                       : answers.front();
            if (answer.delivery == Delivery::Silent)
                return;
            if (answer.delivery != Delivery::Unanswered) {
                const QByteArray body =
                    answer.delivery == Delivery::HalfBody ? answer.body.left(answer.body.size() / 2) : answer.body;
                socket->write("HTTP/1.1 " + QByteArray::number(answer.httpStatus) + " Scripted\r\n" +
                              "Content-Type: application/json\r\n" + answer.headers + "Content-Length: " +
                              QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            }
            socket->disconnectFromHost();
        });
    }
};

// Declared once here rather than by each test that tables deliveries, since tests share a program.
Q_DECLARE_METATYPE(UserServer::Delivery)
