#include "core/net/http_exchange.h"
#include "process_memory.h"
#include "test_program.h"
#include "unanswering_peer.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace test_http_exchange {

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using Failure = HttpExchange::Failure;

namespace {

// A peer on loopback that answers the first request it reads whole (its head, and as much body as
// it announces) with the given bytes, then closes the connection. It keeps what it read.
class RawPeer
{
public:
    explicit RawPeer(QTcpServer& server) : m_server(server)
    {
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QByteArray answer;
    QByteArray received;

private:
    void serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            received += socket->readAll();
            const qsizetype headEnd = received.indexOf("\r\n\r\n");
            const qsizetype lengthAt = received.toLower().indexOf("content-length: ");
            const qsizetype length =
                lengthAt < 0
                    ? 0
                    : received.mid(lengthAt + 16, received.indexOf('\r', lengthAt) - lengthAt - 16).toLongLong();
            if (headEnd < 0 || received.size() < headEnd + 4 + length)
                return;
            socket->write(answer);
            socket->disconnectFromHost();
        });
    }

    QTcpServer& m_server;
};

// A peer that takes a request and never answers, keeping none of it in this process: while it
// waits, whatever holds the request in this process is the exchange's.
class QuietPeer
{
public:
    virtual ~QuietPeer() = default;
    virtual QUrl url(const char* path) const = 0;
    // Whether the byte `last` has arrived, looking without waiting.
    virtual bool hasReceived(char last) = 0;
};

// A peer on loopback that takes what arrives straight from the kernel into a buffer it wipes, and
// never answers: while it waits, whatever holds the request in this process is the exchange's.
class SilentPeer : public QuietPeer
{
public:
    SilentPeer()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 1) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length))
            qFatal("no loopback port to listen on");
        m_port = ntohs(address.sin_port);
    }

    ~SilentPeer()
    {
        if (m_connection >= 0)
            ::close(m_connection);
        ::close(m_listener);
    }

    QUrl url(const char* path) const override
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path)));
    }

    bool hasReceived(char last) override
    {
        if (m_connection < 0)
            m_connection = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK);
        char buffer[4096];
        for (ssize_t read = 0; m_connection >= 0 && (read = ::recv(m_connection, buffer, sizeof buffer, 0)) > 0;)
            m_seen |= std::memchr(buffer, last, static_cast<std::size_t>(read)) != nullptr;
        explicit_bzero(buffer, sizeof buffer);
        return m_seen;
    }

private:
    int m_listener = -1;
    int m_connection = -1;
    quint16 m_port = 0;
    bool m_seen = false;
};

// A certificate and key for 127.0.0.1 in `dir`, made by the openssl program; false without it.
bool makeLoopbackCertificate(const QTemporaryDir& dir)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return false;
    QProcess make;
    make.start(openssl,
               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                dir.filePath(QStringLiteral("cert.pem"))});
    return make.waitForFinished(10000) && make.exitCode() == 0;
}

// The certificate of makeLoopbackCertificate() trusted by every new connection while this lives.
class TrustedWhileAlive
{
public:
    explicit TrustedWhileAlive(const QTemporaryDir& dir) : m_before(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration trusting = m_before;
        trusting.addCaCertificates(QSslCertificate::fromPath(dir.filePath(QStringLiteral("cert.pem"))));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustedWhileAlive() { QSslConfiguration::setDefaultConfiguration(m_before); }

private:
    QSslConfiguration m_before;
};

// A TLS peer in a process of its own (the openssl program), so that the text it decrypts is never
// in this process's memory. It writes what it receives to a file and never answers.
class TlsSilentPeer : public QuietPeer
{
public:
    explicit TlsSilentPeer(const QTemporaryDir& dir) : m_received(dir.filePath(QStringLiteral("received")))
    {
        m_server.setStandardOutputFile(m_received);
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(QStandardPaths::findExecutable(QStringLiteral("openssl")),
                       {QStringLiteral("s_server"), QStringLiteral("-accept"), QStringLiteral("127.0.0.1:0"),
                        QStringLiteral("-cert"), dir.filePath(QStringLiteral("cert.pem")), QStringLiteral("-key"),
                        dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-naccept"), QStringLiteral("1")});
        // It names its port once it listens, before anything is received.
        QElapsedTimer waited;
        waited.start();
        while (m_port == 0 && waited.elapsed() < 10000) {
            QTest::qWait(20);
            QFile received(m_received);
            if (received.open(QIODevice::ReadOnly)) {
                const QByteArray text = received.readAll();
                const qsizetype at = text.indexOf("ACCEPT 127.0.0.1:");
                if (at >= 0 && text.indexOf('\n', at) > at)
                    m_port = quint16(text.mid(at + 17, text.indexOf('\n', at) - at - 17).toUShort());
            }
        }
    }

    ~TlsSilentPeer() override
    {
        m_server.kill();
        m_server.waitForFinished();
    }

    QUrl url(const char* path) const override
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path)));
    }

    bool hasReceived(char last) override
    {
        const int file = ::open(m_received.toLocal8Bit().constData(), O_RDONLY);
        char buffer[4096];
        bool seen = false;
        for (ssize_t read = 0; file >= 0 && (read = ::read(file, buffer, sizeof buffer)) > 0;)
            seen |= std::memchr(buffer, last, static_cast<std::size_t>(read)) != nullptr;
        explicit_bzero(buffer, sizeof buffer);
        if (file >= 0)
            ::close(file);
        return seen;
    }

private:
    QString m_received;
    QProcess m_server;
    quint16 m_port = 0;
};

// The copies of a text in this process's writable memory, read through the kernel. The text and the
// buffer the memory is read into are kept in a mapping of their own, which the count leaves out.
class MemoryScan
{
public:
    static constexpr std::size_t kChunk = 1 << 20;

    MemoryScan()
        : m_mapping(static_cast<char*>(
              ::mmap(nullptr, 2 * kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
    {
        if (m_mapping == MAP_FAILED)
            qFatal("no memory to scan with");
    }

    ~MemoryScan()
    {
        explicit_bzero(m_mapping, 2 * kChunk);
        ::munmap(m_mapping, 2 * kChunk);
    }

    // Where the text to look for is put together, never anywhere else.
    char* needle() { return m_mapping; }

    int copiesOf(std::size_t length) const
    {
        const auto own = reinterpret_cast<quintptr>(m_mapping);
        QFile maps(QStringLiteral("/proc/self/maps"));
        const int memory = ::open("/proc/self/mem", O_RDONLY);
        if (!maps.open(QIODevice::ReadOnly) || memory < 0)
            qFatal("this process's memory cannot be read");
        const QList<QByteArray> lines = maps.readAll().split('\n');
        int copies = 0;
        for (const QByteArray& line : lines) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 2 || !fields.at(1).startsWith("rw"))
                continue;
            const QList<QByteArray> range = fields.at(0).split('-');
            const quintptr start = range.at(0).toULongLong(nullptr, 16);
            const quintptr end = range.at(1).toULongLong(nullptr, 16);
            // The sanitizer's shadow memory spans terabytes that mirror the heap's state, never its
            // content.
            constexpr quintptr kShadowStart = 0x7fff8000UL;
            constexpr quintptr kShadowEnd = 0x10007fff8000UL;
            if (start < kShadowEnd && end > kShadowStart)
                continue;
            // The kernel may merge this scan's own mapping with an anonymous one beside it, so it is
            // cut out of whichever line holds it.
            const quintptr ownEnd = own + 2 * kChunk;
            if (own >= start && ownEnd <= end) {
                copies += copiesIn(memory, start, own, length) + copiesIn(memory, ownEnd, end, length);
                continue;
            }
            copies += copiesIn(memory, start, end, length);
        }
        ::close(memory);
        return copies;
    }

private:
    int copiesIn(int memory, quintptr start, quintptr end, std::size_t length) const
    {
        char* const chunk = m_mapping + kChunk;
        int copies = 0;
        // Chunks overlap by the text's length, so that a copy across their border is seen once.
        for (quintptr at = start; at < end; at += kChunk - length) {
            const ssize_t read = ::pread(memory, chunk, std::min<quintptr>(kChunk, end - at), off_t(at));
            for (char* from = chunk; read > 0;) {
                from =
                    static_cast<char*>(memmem(from, static_cast<std::size_t>(chunk + read - from), m_mapping, length));
                if (!from)
                    break;
                ++copies;
                ++from;
            }
            if (read <= 0 || at + kChunk >= end)
                break;
        }
        return copies;
    }

    char* m_mapping;
};

constexpr int kPasswordLength = 24;

// A JSON body whose password is put together in the scan's own mapping as well, so that the scan
// counts the copies of it outside.
QByteArray passwordBody(MemoryScan& scan)
{
    QByteArray body;
    body.reserve(64);
    body += "{\"password\":\"";
    for (int i = 0; i < kPasswordLength; ++i) {
        scan.needle()[i] = char('A' + (i * 7 + 3) % 26);
        body += char('A' + (i * 7 + 3) % 26);
    }
    body += "\"}";
    return body;
}

struct Outcome
{
    Failure failure = Failure::None;
    int status = 0;
    QByteArray body;
};

Outcome exchange(HttpExchange::Request request, HttpExchange::Limits limits = {2s, 64})
{
    HttpExchange exchange(std::move(request), limits);
    QSignalSpy finished(&exchange, &HttpExchange::finished);
    exchange.start();
    if (!finished.isEmpty())
        qFatal("the exchange finished inside start()");
    if (!finished.wait(5000))
        qFatal("the exchange never finished");
    QTest::qWait(20);
    if (finished.size() != 1)
        qFatal("the exchange finished more than once");
    return {exchange.failure(), exchange.status(), exchange.body()};
}

QUrl urlOf(const QTcpServer& server, const char* path)
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(qobject_cast<const QSslServer*>(&server) ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(server.serverPort())
                    .arg(QLatin1String(path)));
}

} // namespace

} // namespace test_http_exchange

Q_DECLARE_METATYPE(test_http_exchange::Failure)
Q_DECLARE_METATYPE(UnansweringPeer::Holding)

namespace test_http_exchange {

class TestHttpExchange : public QObject
{
    Q_OBJECT

private slots:
    void sendsTheRequestAsGiven()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        RawPeer peer(server);
        peer.answer = "HTTP/1.1 204 No Content\r\n\r\n";

        const Outcome outcome =
            exchange({"POST", urlOf(server, "/path?q=a%20b"), {{"X-Token", "t1"}}, QByteArray("{\"a\":1}")});

        QCOMPARE(outcome.failure, Failure::None);
        QCOMPARE(outcome.status, 204);
        QCOMPARE(peer.received,
                 "POST /path?q=a%20b HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.serverPort()) +
                     "\r\nConnection: close\r\nX-Token: t1\r\nContent-Length: 7\r\n\r\n{\"a\":1}");
    }

    void readsEachFormOfAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("with a length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello")
                                       << Failure::None << 200 << QByteArray("hello");
        QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                               "3\r\nhel\r\n2\r\nlo\r\n0\r\n\r\n")
                                 << Failure::None << 200 << QByteArray("hello");
        QTest::newRow("ended by the close")
            << QByteArray("HTTP/1.0 500 Oops\r\n\r\npartial?") << Failure::None << 500 << QByteArray("partial?");
        QTest::newRow("after an interim answer")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 401 No\r\nContent-Length: 0\r\n\r\n") << Failure::None
            << 401 << QByteArray();
        QTest::newRow("closed unanswered") << QByteArray() << Failure::ClosedBeforeAnswer << 0 << QByteArray();
        QTest::newRow("cut off in the head")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-") << Failure::CutOff << 0 << QByteArray();
        QTest::newRow("cut off in the body")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf") << Failure::CutOff << 200 << QByteArray();
        QTest::newRow("cut off in a chunk")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nhalf") << Failure::CutOff << 200
            << QByteArray();
        QTest::newRow("declared body over the bound")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 65\r\n\r\n") + QByteArray(65, 'x') << Failure::TooLarge
            << 200 << QByteArray();
        QTest::newRow("chunked body over the bound")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n41\r\n") + QByteArray(65, 'x') +
                   "\r\n0\r\n\r\n"
            << Failure::TooLarge << 200 << QByteArray();
        QTest::newRow("body ended by the close over the bound")
            << QByteArray("HTTP/1.0 200 OK\r\n\r\n") + QByteArray(65, 'x') << Failure::TooLarge << 200 << QByteArray();
        QTest::newRow("head over the bound")
            << QByteArray("HTTP/1.1 200 OK\r\nX-Big: ") + QByteArray(17 * 1024, 'a') + "\r\n\r\n"
            << Failure::TooLarge << 0 << QByteArray();
        QTest::newRow("not HTTP") << QByteArray("hello there\r\n\r\n") << Failure::Unreadable << 0 << QByteArray();
    }

    void readsEachFormOfAnswer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(Failure, failure);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        RawPeer peer(server);
        peer.answer = answer;

        const Outcome outcome = exchange({"GET", urlOf(server, "/"), {}, {}});

        QCOMPARE(outcome.failure, failure);
        QCOMPARE(outcome.status, status);
        QCOMPARE(outcome.body, body);
    }

    // A caller may be done with the exchange as soon as it hears of the end, whatever stage of the
    // answer that end came at.
    void aSlotMayDeleteTheExchangeAtItsEnd_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("complete, more after it")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1 200 OK\r\n\r\n");
        QTest::newRow("declared body over the bound")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 65\r\n\r\n") + QByteArray(65, 'x');
        QTest::newRow("chunk over the bound")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n41\r\n") + QByteArray(65, 'x');
        QTest::newRow("head over the bound")
            << QByteArray("HTTP/1.1 200 OK\r\nX-Big: ") + QByteArray(17 * 1024, 'a') + "\r\n\r\n";
    }

    void aSlotMayDeleteTheExchangeAtItsEnd()
    {
        QFETCH(QByteArray, answer);
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        RawPeer peer(server);
        peer.answer = answer;
        auto* exchange = new HttpExchange({"GET", urlOf(server, "/"), {}, {}}, {2s, 64});
        bool ended = false;
        QObject::connect(exchange, &HttpExchange::finished, exchange, [exchange, &ended] {
            ended = true;
            delete exchange;
        });
        exchange->start();
        QTRY_VERIFY(ended);
    }

    void givesUpAtTheDeadline()
    {
        // A peer that trickles its answer does not outlast the deadline either.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&server] {
            QTcpSocket* socket = server.nextPendingConnection();
            auto* trickle = new QTimer(socket);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(trickle, &QTimer::timeout, socket, [socket] { socket->write(" "); });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, trickle] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nX-Slow: ");
                trickle->start(50);
            });
        });
        QElapsedTimer elapsed;
        elapsed.start();

        const Outcome outcome = exchange({"GET", urlOf(server, "/"), {}, {}}, {400ms, 64});

        QCOMPARE(outcome.failure, Failure::TimedOut);
        QVERIFY2(elapsed.elapsed() >= 400, qPrintable(QString::number(elapsed.elapsed())));
    }

    // A login waits on its answer for as long as the server takes, and the lock may come meanwhile:
    // once the request has gone out, nothing of it stays in the app, the body nor the whole text.
    void keepsNoCopyOfARequestOnceItIsSent_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << false;
        QTest::newRow("TLS") << true;
    }

    void keepsNoCopyOfARequestOnceItIsSent()
    {
        QFETCH(bool, tls);
        SKIP_UNLESS_PROCESS_MEMORY_READABLE();
        QTemporaryDir dir;
        if (tls && !makeLoopbackCertificate(dir))
            QSKIP("no openssl program to make a certificate with");
        const std::optional<TrustedWhileAlive> trusted =
            tls ? std::make_optional<TrustedWhileAlive>(dir) : std::nullopt;
        const std::unique_ptr<QuietPeer> peer =
            tls ? std::unique_ptr<QuietPeer>(new TlsSilentPeer(dir)) : std::unique_ptr<QuietPeer>(new SilentPeer);
        MemoryScan scan;
        HttpExchange login({"POST", peer->url("/login"), {{"Content-Type", "application/json"}}, passwordBody(scan)},
                           {10s, 64});
        // The scan sees what the exchange holds before it sends.
        QCOMPARE(scan.copiesOf(kPasswordLength), 1);
        QSignalSpy finished(&login, &HttpExchange::finished);
        login.start();

        QTRY_VERIFY(peer->hasReceived('}'));
        QTest::qWait(50);

        QVERIFY(finished.isEmpty());
        QCOMPARE(scan.copiesOf(kPasswordLength), 0);
        QVERIFY2(!login.withdraw(), "a request that went out was taken for one that did not");
    }

    // A login waits for its connection as long as the connect stalls or the TLS handshake is held,
    // all of it in memory, and the lock may come meanwhile: withdrawn, it keeps nothing of the
    // request and ends, once, as withdrawn.
    void aRequestWithdrawnBeforeItGoesOutKeepsNoCopy_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<UnansweringPeer::Holding>("holding");
        QTest::newRow("plain, the connect stalled") << u"http"_s << UnansweringPeer::Holding::Connection;
        QTest::newRow("TLS, the handshake held") << u"https"_s << UnansweringPeer::Holding::Answer;
    }

    void aRequestWithdrawnBeforeItGoesOutKeepsNoCopy()
    {
        QFETCH(QString, scheme);
        QFETCH(UnansweringPeer::Holding, holding);
        SKIP_UNLESS_PROCESS_MEMORY_READABLE();
        const UnansweringPeer peer(holding);
        MemoryScan scan;
        HttpExchange login({"POST",
                            QUrl(peer.baseUrl(scheme) + u"/login"_s),
                            {{"Content-Type", "application/json"}},
                            passwordBody(scan)},
                           {10s, 64});
        QSignalSpy finished(&login, &HttpExchange::finished);
        login.start();
        QTest::qWait(300);
        QVERIFY(finished.isEmpty());
        QCOMPARE(scan.copiesOf(kPasswordLength), 1);

        QVERIFY(login.withdraw());

        QCOMPARE(scan.copiesOf(kPasswordLength), 0);
        QVERIFY(finished.wait(1000));
        QTest::qWait(20);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(login.failure(), Failure::Withdrawn);
        QVERIFY(login.body().isEmpty());
        QVERIFY(!login.withdraw());
    }

    void anAddressItCannotUseIsUnreachable_data()
    {
        QTest::addColumn<QUrl>("url");
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const QUrl refused = urlOf(closed, "/");
        QTest::newRow("connection refused") << refused;
        QTest::newRow("another scheme") << QUrl(QStringLiteral("ftp://127.0.0.1/x"));
        QTest::newRow("no host") << QUrl(QStringLiteral("http:///x"));
        // The socket refuses the broadcast address inside connectToHost, as it does any address
        // when the network is off.
        QTest::newRow("no route to the host") << QUrl(QStringLiteral("http://255.255.255.255:9/"));
    }

    void anAddressItCannotUseIsUnreachable()
    {
        QFETCH(QUrl, url);
        QCOMPARE(exchange({"GET", url, {}, {}}).failure, Failure::Unreachable);
    }

    // The account server and the update schema are reached over TLS, with the peer verified.
    void speaksTlsToAVerifiedPeerOnly()
    {
        QTemporaryDir dir;
        if (!makeLoopbackCertificate(dir))
            QSKIP("no openssl program to make a certificate with");
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(dir.filePath(QStringLiteral("cert.pem")));
        QFile keyFile(dir.filePath(QStringLiteral("key.pem")));
        QVERIFY(keyFile.open(QIODevice::ReadOnly) && certificates.size() == 1);

        QSslServer server;
        QSslConfiguration serverConfiguration = QSslConfiguration::defaultConfiguration();
        serverConfiguration.setLocalCertificate(certificates.front());
        serverConfiguration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
        server.setSslConfiguration(serverConfiguration);
        server.listen(QHostAddress::LocalHost);
        RawPeer peer(server);
        peer.answer = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret";

        QCOMPARE(exchange({"GET", urlOf(server, "/"), {}, {}}).failure, Failure::Unreachable);
        QVERIFY(peer.received.isEmpty());

        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = before;
        trusting.addCaCertificate(certificates.front());
        QSslConfiguration::setDefaultConfiguration(trusting);
        // As the account service asks: a JSON type on every request, with a body or without.
        const Outcome outcome = exchange({"GET", urlOf(server, "/"), {{"Content-Type", "application/json"}}, {}});
        const QByteArray getReceived = std::exchange(peer.received, {});
        // A JSON body goes out padded with white space, which leaves it the same JSON.
        const Outcome posted =
            exchange({"POST", urlOf(server, "/"), {{"Content-Type", "application/json"}}, "{\"a\":1}"});
        QSslConfiguration::setDefaultConfiguration(before);

        QCOMPARE(outcome.failure, Failure::None);
        QCOMPARE(outcome.body, QByteArray("secret"));
        QVERIFY(getReceived.endsWith("\r\n\r\n"));
        QCOMPARE(posted.failure, Failure::None);
        const QByteArray postedBody = peer.received.mid(peer.received.indexOf("\r\n\r\n") + 4);
        QVERIFY(peer.received.contains("Content-Length: " + QByteArray::number(postedBody.size()) + "\r\n"));
        QCOMPARE(QJsonDocument::fromJson(postedBody).object().value(QStringLiteral("a")).toInt(), 1);
    }
};

} // namespace test_http_exchange

QUILLBOX_TEST_GUILESS_MAIN(test_http_exchange::TestHttpExchange)
#include "test_http_exchange.moc"
