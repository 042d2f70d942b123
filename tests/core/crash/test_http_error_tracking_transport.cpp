/*
 * Checks that the error-tracking HTTP transport posts a report to its endpoint once and reports it
 * as delivered only when the answer is a success. A local Endpoint built on QTcpServer accepts
 * each connection and buffers the request until its headers and its Content-Length body have both
 * arrived. It then counts the request and either writes a canned answer or aborts the connection.
 * The data-driven test sends one report per row to an accepting, a refusing and a silent endpoint.
 * It waits for the reply callback, then waits a little longer so that a resend would still be
 * counted.
 */
#include "core/crash/http_error_tracking_transport.h"
#include "test_program.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace test_http_error_tracking_transport {

using namespace std::chrono_literals;

namespace {

// An endpoint on loopback that reads each request whole and then answers it with `answer`, or
// closes the connection unanswered when that is empty. It counts the requests it read.
class Endpoint
{
public:
    Endpoint()
    {
        m_server.listen(QHostAddress::LocalHost);
        // One signal can stand for several queued connections, so the loop drains them until
        // nextPendingConnection returns null.
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/42/envelope/").arg(m_server.serverPort())); }

    QByteArray answer;
    int requests = 0;

private:
    void serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // `received` is a per-socket copy kept across readyRead calls by the mutable lambda,
        // because one request can arrive in several chunks.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received = QByteArray()]() mutable {
            received += socket->readAll();
            const qsizetype headEnd = received.indexOf("\r\n\r\n");
            // The search runs on a lowercased copy so that any header case matches. A request
            // without a Content-Length header never completes here and is never counted.
            const qsizetype lengthAt = received.toLower().indexOf("content-length: ");
            if (headEnd < 0 || lengthAt < 0)
                return;
            // 16 is the length of "content-length: ". For "Content-Length: 7\r\n", the slice from
            // there to the next carriage return is "7", which parses to 7.
            const qsizetype length =
                received.mid(lengthAt + 16, received.indexOf('\r', lengthAt) - lengthAt - 16).toLongLong();
            // The body starts 4 bytes after the blank-line marker. With headEnd at 100 and a
            // length of 8, at least 112 bytes must have arrived.
            if (received.size() < headEnd + 4 + length)
                return;
            ++requests;
            if (answer.isEmpty()) {
                // abort drops the connection with no response at all. This is the "closed
                // unanswered" row, where the server may already hold the report.
                socket->abort();
                return;
            }
            socket->write(answer);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
};

} // namespace

class TestHttpErrorTrackingTransport : public QObject
{
    Q_OBJECT

private slots:
    // A report sent twice would be counted twice; an endpoint that closes before answering has
    // perhaps stored it already.
    void sendsEachReportAtMostOnce_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("accepted") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}") << true;
        QTest::newRow("refused") << QByteArray("HTTP/1.1 429 Too Many\r\nContent-Length: 0\r\n\r\n") << false;
        QTest::newRow("closed unanswered") << QByteArray() << false;
    }

    void sendsEachReportAtMostOnce()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, delivered);
        Endpoint endpoint;
        endpoint.answer = answer;
        HttpErrorTrackingTransport transport(2s);
        std::optional<bool> outcome;

        transport.send(endpoint.url(), "Sentry sentry_key=k", "{}\n{}\n{}",
                       AsyncReply<bool>(nullptr, [&outcome](bool sent) { outcome = sent; }));

        QTRY_VERIFY(outcome.has_value());
        // The callback has fired by now. This pause lets a retried request reach the endpoint
        // before the count is checked.
        QTest::qWait(200);
        QCOMPARE(*outcome, delivered);
        // One request in every row, including the refused and unanswered ones, shows that the
        // transport did not send again after the failure.
        QCOMPARE(endpoint.requests, 1);
    }
};

} // namespace test_http_error_tracking_transport

QUILLBOX_TEST_GUILESS_MAIN(test_http_error_tracking_transport::TestHttpErrorTrackingTransport)
#include "test_http_error_tracking_transport.moc"
