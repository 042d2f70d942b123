/*
 * Drives a SyncHttpServer over real sockets through HttpTestClient, with EchoRoutes making the
 * server's two decisions. plan() judges a request from its head alone, and answer() builds the
 * reply once the body has been read. Each test starts a fresh server on a port the system picks,
 * sends raw bytes, and checks the statuses, the bodies and whether the server closes the
 * connection. Timeouts and the connection cap reach the server through HttpServerLimits. m_routes
 * outlives every server, so the test that reads its counter resets it first, and cleanup()
 * destroys the server after each test.
 */
#include "core/sync/sync_http_server.h"
#include "http_test_client.h"
#include "test_program.h"

#include <QElapsedTimer>
#include <QTest>

namespace test_sync_http_server {

// POST /echo answers its body (at most 64 bytes, else 413); GET /large answers 8 MiB, more than
// the socket buffers hold; GET /refused is answered 401 from its head alone; anything else 404.
const QByteArray kLargeBody(8 * 1024 * 1024, 'x');

class EchoRoutes : public HttpRoutes
{
public:
    // Going by the table above, the three members are an early answer, the body limit in bytes and
    // the status for a body over that limit. Only /refused gets an early answer, so every other
    // path, /large included, is held to 64 bytes.
    HttpBodyPlan plan(const HttpRequestHead& head) override
    {
        // The 401 is chosen before any body byte is read; the rows below expect that body to be
        // read and dropped while the connection stays open.
        if (head.path == "/refused")
            return {HttpResponse{401, {}, {}, {}}, 0, 413};
        return {std::nullopt, 64, 413};
    }

    HttpResponse answer(const HttpRequestHead& head, const QByteArray& body) override
    {
        // Method and path must both match, so "PUT /echo" falls through to 404.
        if (head.method == "POST" && head.path == "/echo")
            return {200, "text/plain", body, [this] { ++sent; }};
        if (head.method == "GET" && head.path == "/large")
            return {200, "text/plain", kLargeBody, {}};
        return {404, {}, {}, {}};
    }

    // Counts answers sent on /echo across every server this object has served, since m_routes is
    // never rebuilt.
    int sent = 0;
};

// Content-Length comes from the body's size, so post("one") ends "Content-Length: 3\r\n\r\none";
// each extra header must end in "\r\n" of its own, as it is spliced in just before Content-Length.
QByteArray post(const QByteArray& body, const QByteArray& extraHeaders = {})
{
    return "POST /echo HTTP/1.1\r\nHost: x\r\n" + extraHeaders + "Content-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

const QByteArray kGetRefused = "GET /refused HTTP/1.1\r\nHost: x\r\n\r\n";

class TestSyncHttpServer : public QObject
{
    Q_OBJECT

private:
    EchoRoutes m_routes;
    // Held by pointer so startServer can replace it and cleanup() can destroy it, which closes its
    // port and connections.
    std::unique_ptr<SyncHttpServer> m_server;

    // listen(0) lets the system pick a free port, which is returned for the clients; a failed
    // listen ends the whole run through qFatal.
    quint16 startServer(HttpServerLimits limits = {})
    {
        m_server = std::make_unique<SyncHttpServer>(m_routes, limits);
        if (!m_server->listen(0))
            qFatal("cannot listen");
        return m_server->serverPort();
    }

private slots:
    void cleanup() { m_server.reset(); }

    // request is sent in one write; statuses and bodies list the answers expected in order; closes
    // says whether the server must end the connection after them.
    void answersEachRequestInTurn_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QList<QByteArray>>("bodies");
        QTest::addColumn<bool>("closes");

        // Both requests arrive before either answer is read, so the second must be parsed from
        // bytes left over after the first.
        QTest::newRow("keep-alive, pipelined")
            << post("one") + post("two") << QList<int>{200, 200} << QList<QByteArray>{"one", "two"} << false;
        // The path must match "/echo" with "?x=1" stripped, and a request without a Host header is
        // still served.
        QTest::newRow("query string is no part of the path")
            << QByteArray("POST /echo?x=1 HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi") << QList<int>{200}
            << QList<QByteArray>{"hi"} << false;
        // The second request is never answered: the server closes after the first answer and
        // ignores the bytes behind it.
        QTest::newRow("connection close") << post("bye", "Connection: close\r\n") + post("lost") << QList<int>{200}
                                          << QList<QByteArray>{"bye"} << true;
        QTest::newRow("HTTP/1.0 closes") << QByteArray("POST /echo HTTP/1.0\r\nContent-Length: 2\r\n\r\nok")
                                         << QList<int>{200} << QList<QByteArray>{"ok"} << true;
        // Chunk sizes are hex (3 then 2), the ";x=y" extension is skipped, and the zero chunk ends
        // the body, giving "abcde".
        QTest::newRow("chunked body")
            << QByteArray(
                   "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x=y\r\nde\r\n0\r\n\r\n")
            << QList<int>{200} << QList<QByteArray>{"abcde"} << false;
        // The 5000-byte body is far over 64 bytes, yet the early 401 is not a 413; the body must
        // be consumed so the pipelined "next" request is parsed cleanly.
        QTest::newRow("refused by its head, body read and dropped")
            << "POST /refused HTTP/1.1\r\nContent-Length: 5000\r\n\r\n" + QByteArray(5000, 'x') + post("next")
            << QList<int>{401, 200} << QList<QByteArray>{"", "next"} << false;
        QTest::newRow("unknown route") << QByteArray("PUT /echo HTTP/1.1\r\nContent-Length: 0\r\n\r\n")
                                       << QList<int>{404} << QList<QByteArray>{""} << false;
        // 65 bytes is one past the 64-byte limit of plan(), so the answer is 413 and the
        // connection closes.
        QTest::newRow("declared body over the limit")
            << post(QByteArray(65, 'x')) << QList<int>{413} << QList<QByteArray>{""} << true;
        // Chunk size 41 is hex for 65, one past the limit, so a chunked body is held to the same
        // bound.
        QTest::newRow("chunked body over the limit")
            << "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n41\r\n" + QByteArray(65, 'x') + "\r\n0\r\n\r\n"
            << QList<int>{413} << QList<QByteArray>{""} << true;
        QTest::newRow("head over the limit") << "GET /x HTTP/1.1\r\nX-Big: " + QByteArray(17 * 1024, 'a') + "\r\n\r\n"
                                             << QList<int>{431} << QList<QByteArray>{""} << true;
        // Each line is only 4 bytes, but 5000 of them make 20000, so the head's total size is
        // limited, not just a single line.
        QTest::newRow("many small headers over the limit")
            << "GET /x HTTP/1.1\r\n" + QByteArray("a:\r\n").repeated(5000) + "\r\n"
            << QList<int>{431} << QList<QByteArray>{""} << true;
        QTest::newRow("malformed") << QByteArray("BLAH\r\n\r\n") << QList<int>{400} << QList<QByteArray>{""} << true;
        // Only HTTP/1.0 and HTTP/1.1 are served; 1.2, 2.0 and 0.9 each get 505 and a close.
        QTest::newRow("HTTP/1.2") << QByteArray("POST /echo HTTP/1.2\r\nContent-Length: 2\r\n\r\nhi") << QList<int>{505}
                                  << QList<QByteArray>{""} << true;
        QTest::newRow("HTTP/2.0") << QByteArray("GET /echo HTTP/2.0\r\n\r\n") << QList<int>{505}
                                  << QList<QByteArray>{""} << true;
        QTest::newRow("HTTP/0.9") << QByteArray("GET /echo HTTP/0.9\r\n\r\n") << QList<int>{505}
                                  << QList<QByteArray>{""} << true;
        // A body framed both by length and by chunks is refused with 400 rather than read one way
        // or the other.
        QTest::newRow("length and chunked together")
            << QByteArray("POST /echo HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
            << QList<int>{400} << QList<QByteArray>{""} << true;
    }

    void answersEachRequestInTurn()
    {
        QFETCH(QByteArray, request);
        QFETCH(QList<int>, statuses);
        QFETCH(QList<QByteArray>, bodies);
        QFETCH(bool, closes);

        HttpTestClient client(startServer());
        client.send(request);
        for (qsizetype i = 0; i < statuses.size(); ++i) {
            const HttpTestClient::Answer answer = client.next();
            QCOMPARE(answer.status, statuses.at(i));
            QCOMPARE(answer.body, bodies.at(i));
        }
        // Connections that stay open are given 100 ms to prove it; connections that must close use
        // the client's default wait.
        if (closes)
            QVERIFY(client.closedWithin());
        else
            QVERIFY(!client.closedWithin(100));
    }

    // The wanted peer gets an interim 100 before sending its body. The refused peer is answered
    // 401 from its head with no 100, so its four body bytes never come, and the server closes.
    void continuesAnExpectingPeerOnlyWhenTheBodyIsWanted()
    {
        const quint16 port = startServer();
        HttpTestClient wanted(port);
        wanted.send("POST /echo HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
        QCOMPARE(wanted.next().status, 100);
        wanted.send("data");
        const HttpTestClient::Answer answer = wanted.next();
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body, QByteArray("data"));

        HttpTestClient refused(port);
        refused.send("POST /refused HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
        QCOMPARE(refused.next().status, 401);
        QVERIFY(refused.closedWithin());
    }

    void runsTheAfterSentActionOnceTheAnswerIsOut()
    {
        m_routes.sent = 0;
        HttpTestClient client(startServer());
        client.send(post("x"));
        QCOMPARE(client.next().status, 200);
        // Polled, as the action may run only after the client has already read the answer.
        QTRY_COMPARE(m_routes.sent, 1);
    }

    void answersAPeerThatHalfClosesAfterItsRequest_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("small answer") << post("ping") << QByteArray("ping");
        // 8 MiB cannot all fit in the socket buffers, so the server must keep writing after the
        // peer has shut its sending side.
        QTest::newRow("answer larger than the socket buffers")
            << QByteArray("GET /large HTTP/1.1\r\nHost: x\r\n\r\n") << kLargeBody;
        QTest::newRow("refused by its head") << kGetRefused << QByteArray();
    }

    void answersAPeerThatHalfClosesAfterItsRequest()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, body);
        HttpTestClient client(startServer());
        client.send(request);
        // Half-closes the client's sending side; the server must still send the whole answer
        // before closing.
        client.finishSending();
        const HttpTestClient::Answer answer = client.next();
        QVERIFY(answer.status != 0);
        // Sizes are compared first, so a short 8 MiB body fails with two numbers rather than a
        // dump of the bytes.
        QCOMPARE(answer.body.size(), body.size());
        QCOMPARE(answer.body, body);
        QVERIFY(client.closedWithin());
    }

    // A connection that has not sent a whole head in time is closed, whether it sent part of one
    // or nothing at all; between requests a connection may stay quiet until the idle limit.
    void closesSlowAndIdleConnections()
    {
        // With a 100 ms head limit, slowHead (part of a head) and silent (nothing) must both be
        // closed within 300 ms; idle, answered, may stay open for up to 600 ms.
        const quint16 port =
            startServer({.headTimeout = std::chrono::milliseconds(100), .idleTimeout = std::chrono::milliseconds(600)});
        HttpTestClient slowHead(port);
        slowHead.send("GET /echo HTTP/1.1\r\nHost:");
        HttpTestClient silent(port);
        HttpTestClient idle(port);
        idle.send(post("x"));
        QCOMPARE(idle.next().status, 200);
        QVERIFY(slowHead.closedWithin(300));
        QVERIFY(silent.closedWithin(300));
        // Checked just after the other two have closed, well inside idle's 600 ms, then expected
        // to close within 1000 ms.
        QVERIFY(idle.isConnected());
        QVERIFY(idle.closedWithin(1000));
    }

    // A peer that stays silent almost to the head limit and then trickles its head gains no time
    // by its first byte: the limit counts from the connection.
    void theHeadLimitCountsFromTheConnection()
    {
        constexpr int kHeadLimit = 300;
        const quint16 port = startServer(
            {.headTimeout = std::chrono::milliseconds(kHeadLimit), .idleTimeout = std::chrono::milliseconds(5000)});
        QElapsedTimer sinceConnect;
        sinceConnect.start();
        HttpTestClient trickler(port);
        // Waits 200 ms (two thirds of 300) before the first byte.
        QTest::qWait(kHeadLimit * 2 / 3);
        trickler.send("GET /echo HTTP/1.1\r\nX-Slow: ");
        // Sends one byte every 20 ms until the server closes, giving up at 1200 ms.
        while (trickler.isConnected() && sinceConnect.elapsed() < kHeadLimit * 4) {
            trickler.send("a");
            QTest::qWait(20);
        }
        QVERIFY(!trickler.isConnected());
        // Closing must come before 450 ms after connecting; a limit counted from the first byte
        // would close near 200 + 300 = 500 ms and fail.
        QVERIFY2(sinceConnect.elapsed() < kHeadLimit * 3 / 2, qPrintable(QString::number(sinceConnect.elapsed())));
    }

    void dropsConnectionsOverTheLimit()
    {
        const quint16 port = startServer({.maxConnections = 2});
        HttpTestClient first(port);
        HttpTestClient second(port);
        // Waits until the server holds both connections, so the third is surely over the cap of 2.
        QTRY_COMPARE(m_server->connectionCount(), 2);
        HttpTestClient third(port);
        QVERIFY(third.closedWithin());
        // Refusing the third must leave the accepted connections working.
        first.send(post("still"));
        QCOMPARE(first.next().body, QByteArray("still"));
    }

    void closeDropsOpenConnections()
    {
        HttpTestClient client(startServer());
        QTRY_COMPARE(m_server->connectionCount(), 1);
        m_server->close();
        QVERIFY(client.closedWithin());
        // Closed connections are also gone from the count, not just from the network.
        QCOMPARE(m_server->connectionCount(), 0);
    }
};

} // namespace test_sync_http_server

QUILLBOX_TEST_GUILESS_MAIN(test_sync_http_server::TestSyncHttpServer)
#include "test_sync_http_server.moc"
