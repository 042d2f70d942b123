#pragma once

#include "core/sync/http_message.h"
#include "core/sync/http_server_limits.h"

#include <QObject>
#include <QTimer>
#include <http_parser.h>

class QTcpSocket;

// One client connection of the sync server: reads HTTP/1.1 requests one after another (keep-alive
// or close, Content-Length or chunked bodies, Expect: 100-continue), has each judged by the routes
// and writes the answers in order, each before the next request is read. A peer that closes its
// side once its request is sent still gets the whole answer. Nothing a peer sends is held beyond the limits: a head
// that is too large, a body over its route's limit or a malformed request is answered and the connection closed; a
// request that is refused by its head alone has its body read and thrown away.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    // Takes ownership of the socket.
    HttpConnection(QTcpSocket* socket, HttpRoutes& routes, const HttpServerLimits& limits, QObject* parent);
    ~HttpConnection() override;

    // Drops the connection at once, whatever it was doing, and deletes it later.
    void abort();

signals:
    void closed();

private:
    static int onMessageBegin(http_parser* parser);
    static int onUrl(http_parser* parser, const char* at, size_t length);
    static int onHeaderField(http_parser* parser, const char* at, size_t length);
    static int onHeaderValue(http_parser* parser, const char* at, size_t length);
    static int onHeadersComplete(http_parser* parser);
    static int onBody(http_parser* parser, const char* at, size_t length);
    static int onMessageComplete(http_parser* parser);
    static const http_parser_settings& parserSettings();

    void readAvailable();
    void resumeReading();
    bool countHeadBytes(size_t length);
    void commitHeader();
    int headersComplete();
    int body(const char* at, size_t length);
    int messageComplete();
    // Answers and closes the connection: the rest of what the peer sends is not read.
    void refuse(int status);
    void refuse(HttpResponse response);
    void send(HttpResponse response, bool close);
    void runAfterSent();
    void finish();
    void resetRequest();

    QTcpSocket* m_socket;
    HttpRoutes& m_routes;
    HttpServerLimits m_limits;
    http_parser m_parser;
    QTimer m_headTimer;
    QTimer m_idleTimer;

    HttpRequestHead m_head;
    QByteArray m_url;
    QByteArray m_field;
    QByteArray m_value;
    bool m_inValue = false;
    qsizetype m_headBytes = 0;
    HttpBodyPlan m_plan;
    QByteArray m_body;
    qsizetype m_discardedBytes = 0;

    QList<std::function<void()>> m_afterSent;
    bool m_answerPending = false;
    bool m_closing = false;
    bool m_finished = false;
};
