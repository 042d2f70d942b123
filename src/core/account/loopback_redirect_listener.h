#pragma once

#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <functional>

class QTcpSocket;

// The address a browser comes back to at the end of a sign-in: a listener on 127.0.0.1 alone that
// takes the return to "/" and answers it with a small page whose text the sign-in chooses. A
// connection is bounded in what it may send and how long it may take, and its page is delivered
// even when the listener has gone by then.
class LoopbackRedirectListener : public QObject
{
public:
    // Judges the query of a return and answers with the text its page shows.
    using Judge = std::function<QString(const QUrlQuery& query)>;

    static constexpr qsizetype kMaxHeadBytes = 16 * 1024;
    static constexpr std::chrono::milliseconds kConnectionTimeLimit{10000};

    explicit LoopbackRedirectListener(Judge judge, QObject* parent = nullptr);

    bool isListening() const { return m_server.isListening(); }
    // http://127.0.0.1:port/
    QUrl redirectUrl() const;
    // Takes no further connection; the ones taken are still answered.
    void close();

private:
    void serve(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& head);

    QTcpServer m_server;
    Judge m_judge;
};
