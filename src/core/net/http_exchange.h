#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <utility>

class QSslSocket;
struct http_parser;
struct http_parser_settings;

// One HTTP/1.1 request on a connection of its own, sent exactly once. Qt's network access sends
// a request a second time when the peer closes the connection before answering; here such a close
// ends the exchange with a failure instead, so a passcode is never counted twice and an account
// never created twice. The answer is read within a total deadline and a size bound. finished()
// comes exactly once, always later on the event loop.
class HttpExchange : public QObject
{
    Q_OBJECT

public:
    enum class Failure { None, Unreachable, ClosedBeforeAnswer, CutOff, TimedOut, Unreadable, TooLarge };

    struct Request
    {
        QByteArray method;
        // http or https.
        QUrl url;
        QList<std::pair<QByteArray, QByteArray>> headers;
        // Zeroed here once it is handed to the connection: it may hold a passcode or a password.
        QByteArray body;
    };

    struct Limits
    {
        // For the whole exchange, from start() to the last byte of the answer.
        std::chrono::milliseconds deadline;
        qsizetype maxBodyBytes;
        qsizetype maxHeadBytes = 16 * 1024;
    };

    HttpExchange(Request request, Limits limits, QObject* parent = nullptr);
    ~HttpExchange() override;

    void start();

    Failure failure() const { return m_failure; }
    // The answer's status once its head has arrived, else 0.
    int status() const { return m_status; }
    // The whole body of a complete answer; empty after a failure.
    const QByteArray& body() const { return m_body; }

    // A failure in this system's words, naming the peer ("device", "server").
    static QString failureText(Failure failure, const QString& peer);

signals:
    void finished();

private:
    static const http_parser_settings& parserSettings();
    static int onHeadText(http_parser* parser, const char* at, size_t length);
    static int onHeadersComplete(http_parser* parser);
    static int onBody(http_parser* parser, const char* at, size_t length);
    static int onMessageComplete(http_parser* parser);

    void sendRequest();
    void readAvailable();
    void parse(const char* data, qsizetype size);
    void connectionEnded();
    int headBytes(size_t length);
    void finish(Failure failure);

    Request m_request;
    Limits m_limits;
    QSslSocket* m_socket;
    std::unique_ptr<http_parser> m_parser;
    QTimer m_deadline;
    bool m_sent = false;
    bool m_answerBegun = false;
    bool m_interimAnswer = false;
    bool m_complete = false;
    bool m_finished = false;
    qsizetype m_headBytes = 0;
    int m_status = 0;
    QByteArray m_body;
    Failure m_failure = Failure::None;
};
