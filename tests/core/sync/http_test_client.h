#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpSocket>
#include <QTest>
#include <sys/socket.h>

// A raw HTTP/1.1 client over loopback that sends exactly the bytes a test gives and reads the
// answers back one by one, so that malformed, partial and pipelined requests can be sent.
class HttpTestClient
{
public:
    struct Answer
    {
        int status = 0;
        QByteArray head;
        QByteArray body;
    };

    explicit HttpTestClient(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(5000);
    }

    void send(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }

    // Closes this side for sending while still reading, as a client that has said all it has to say.
    void finishSending()
    {
        m_socket.flush();
        ::shutdown(static_cast<int>(m_socket.socketDescriptor()), SHUT_WR);
    }

    // The next complete answer, or one with status 0 when none comes within the time.
    Answer next(int timeoutMilliseconds = 5000)
    {
        QDeadlineTimer deadline(timeoutMilliseconds);
        for (;;) {
            if (auto answer = take())
                return *answer;
            if (deadline.hasExpired() || m_socket.state() != QAbstractSocket::ConnectedState) {
                m_buffer += m_socket.readAll();
                if (auto answer = take())
                    return *answer;
                return {};
            }
            QTest::qWait(5);
            m_buffer += m_socket.readAll();
        }
    }

    // Whether the server closes the connection within the time.
    bool closedWithin(int timeoutMilliseconds = 5000)
    {
        QDeadlineTimer deadline(timeoutMilliseconds);
        while (m_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            QTest::qWait(5);
            m_buffer += m_socket.readAll();
        }
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

private:
    std::optional<Answer> take()
    {
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return std::nullopt;
        Answer answer;
        answer.head = m_buffer.left(headEnd);
        answer.status = answer.head.mid(9, 3).toInt();
        qsizetype length = 0;
        for (const QByteArray& line : answer.head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (m_buffer.size() < headEnd + 4 + length)
            return std::nullopt;
        answer.body = m_buffer.mid(headEnd + 4, length);
        m_buffer.remove(0, headEnd + 4 + length);
        return answer;
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
};
