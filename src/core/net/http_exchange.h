#pragma once

#include "core/net/http_answer_reader.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <utility>

class AppLocalizations;
class QSslSocket;

// One HTTP/1.1 request on a connection of its own, sent exactly once. Qt's network access sends
// a request a second time when the peer closes the connection before answering; here such a close
// ends the exchange with a failure instead, so a passcode is never counted twice and an account
// never created twice. The answer is read within a total deadline and a size bound. finished()
// comes exactly once, always later on the event loop: never inside start(), even when the socket
// refuses the address at once, so a caller may connect to it after starting.
class HttpExchange : public QObject
{
    Q_OBJECT

public:
    // Withdrawn: ended by withdraw() before the request went out.
    enum class Failure { None, Unreachable, ClosedBeforeAnswer, CutOff, TimedOut, Unreadable, TooLarge, Withdrawn };
    // Who answers, as the failure texts name it.
    enum class Peer { Device, Server };

    struct Request
    {
        QByteArray method;
        // http or https.
        QUrl url;
        QList<std::pair<QByteArray, QByteArray>> headers;
        // Zeroed here once it is handed to the connection, as is the whole request's text: it may
        // hold a passcode or a password.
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
    // Ends the exchange with its request wiped, as long as nothing of the request has gone out: a
    // request that holds a password waits for its connection, which may take until the deadline,
    // and the lock must not find the password in memory meanwhile. False once the peer may have
    // read any of it, and after the end.
    bool withdraw();

    Failure failure() const { return m_failure; }
    // The answer's status once its head has arrived, else 0.
    int status() const { return m_reader.status(); }
    // The whole body of a complete answer; empty after a failure.
    const QByteArray& body() const;

    // A failure as the user reads it, naming the peer; empty for a withdrawn exchange, which its
    // caller tells in its own words.
    static QString failureText(Failure failure, Peer peer, const AppLocalizations& texts);

signals:
    void finished();

private:
    void sendRequest();
    void wipeWireOnceEncrypted();
    void readAvailable();
    // Reads what has arrived; false once a read finds the connection ended.
    bool drain();
    void readerMoved(HttpAnswerReader::State state);
    void connectionEnded();
    void finish(Failure failure);

    Request m_request;
    // The request's text while the TLS connection encrypts it.
    QByteArray m_wire;
    QSslSocket* m_socket;
    HttpAnswerReader m_reader;
    QTimer m_deadline;
    bool m_sent = false;
    bool m_finished = false;
    Failure m_failure = Failure::None;
};
