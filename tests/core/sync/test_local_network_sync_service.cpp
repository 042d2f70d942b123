/*
 * Tests the local network sync service in both of its roles, plus the rule that picks the local
 * IPv4 address. Before each test, init builds a fresh LockFixture holding the lock passcode and
 * sets an app secret. Receiver tests start the service on a free port with the fixture's clock
 * m_now, then talk raw HTTP to it through HttpTestClient. Sender tests aim LocalNetworkSyncService
 * at a ScriptedPeer behind SyncHttpServer, or at a UserServer, and inspect the requests that peer
 * recorded. cleanup destroys the receiver before the lock fixture.
 */
#include "core/config/app_config.h"
#include "core/links/merge_password_service.h"
#include "core/sync/local_address.h"
#include "core/sync/local_network_sync_service.h"
#include "core/sync/sync_http_server.h"
#include "http_test_client.h"
#include "lock_fixture.h"
#include "log_capture.h"
#include "pairing_payload_of.h"
#include "platform/network_info.h"
#include "running_localizations.h"
#include "test_program.h"
#include "user_server.h"

#include <QSignalSpy>
#include <QTest>
#include <nlohmann/json.hpp>

namespace test_local_network_sync_service {

using namespace Qt::Literals::StringLiterals;

namespace {

// Key in the platform key-value store that holds the vault. Tests write a vault here before
// building a sync payload from it, and read it back to see whether a merge changed it.
const QString kVaultKey = QStringLiteral("vault_categories");
// The lock passcode init stores, and the default passcode verifyBody sends. The log check in
// verifyAnswersInTheOrderOfItsChecks also searches for it.
const QByteArray kPasscode = "246810";

// Replaces the whole environment AppConfig sees with one holding only APP_SECRET. init calls it
// again, so the empty secret set by dataWithoutAnAppSecretIsAServerError does not carry into later
// tests.
void configureAppSecret(const QString& secret)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("APP_SECRET"), secret);
    AppConfig::initialize({}, environment);
}

// A vault of one category per name, each with one entry without a password.
QString vaultOf(const QStringList& categories)
{
    // ordered_json keeps insertion order, so categories appear in the payload in the order given.
    // For example, vaultOf({"Mail", "Bank"}) yields two categories with one entry each.
    nlohmann::ordered_json vault = nlohmann::ordered_json::object();
    for (const QString& name : categories)
        vault[name.toStdString()] = {{{"title", "t"}, {"password", ""}, {"updatedTime", "2026-01-01T00:00:00.000"}}};
    return QString::fromStdString(vault.dump());
}

// Builds the body by plain concatenation with no escaping, so token and passcode must hold no
// quotes or backslashes. The tests pass six-character tokens and digit passcodes, which meet that.
QByteArray verifyBody(const QString& token, const QByteArray& passcode = kPasscode)
{
    return R"({"token":")" + token.toUtf8() + R"(","passcode":")" + passcode + R"("})";
}

// Content-Length is always written, even for an empty body, so the server never waits for more
// bytes. For example, request("GET", "/sync/data") gives the head line, "Host: peer",
// "Content-Length: 0" and the blank line. Each extra header must end in CRLF.
QByteArray request(const QByteArray& method, const QByteArray& path, const QByteArray& body = {},
                   const QByteArray& headers = {})
{
    return method + ' ' + path + " HTTP/1.1\r\nHost: peer\r\n" + headers +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Ends in CRLF so it can be passed directly as the headers argument of request.
QByteArray tokenHeader(const QString& token)
{
    return "x-sync-token: " + token.toUtf8() + "\r\n";
}

// Scripts what localIpv4Address sees. Setting failing makes both queries throw, which lets a test
// check the fallback to 0.0.0.0.
class FakeNetworkInfo : public NetworkInfo
{
public:
    QString wifi;
    QList<NetworkInterfaceAddress> list;
    bool failing = false;

    QString wifiIpv4Address() const override
    {
        if (failing)
            throw std::runtime_error("no wifi facility");
        return wifi;
    }
    QList<NetworkInterfaceAddress> interfaces() const override
    {
        if (failing)
            throw std::runtime_error("no interfaces");
        return list;
    }
};

// A peer that answers the three routes with scripted statuses and bodies and keeps what it got.
class ScriptedPeer : public HttpRoutes
{
public:
    int verifyStatus = 200;
    int dataStatus = 200;
    QByteArray dataBody;
    int receiveStatus = 200;
    QList<HttpRequestHead> heads;
    QList<QByteArray> bodies;

    // Ignores the head, so every route gets the same body plan. 1 << 20 is 1,048,576.
    HttpBodyPlan plan(const HttpRequestHead&) override { return {std::nullopt, 1 << 20, 413}; }
    // Records each head and body in arrival order before answering. The sender tests rely on this
    // to check the sequence verify, data, receive and the headers of each request.
    HttpResponse answer(const HttpRequestHead& head, const QByteArray& body) override
    {
        heads.append(head);
        bodies.append(body);
        if (head.path == "/sync/verify")
            return {verifyStatus, {}, {}, {}};
        if (head.path == "/sync/data")
            return {dataStatus, "application/json; charset=utf-8", dataStatus == 200 ? dataBody : QByteArray(), {}};
        return {receiveStatus, {}, {}, {}};
    }
};

} // namespace

} // namespace test_local_network_sync_service

// Lets QList<UserServer::Answer> be a QTest data column. The macro sits at global scope, which is
// why the namespace is closed around it.
Q_DECLARE_METATYPE(QList<UserServer::Answer>)

namespace test_local_network_sync_service {

// Each slot runs on a fresh LockFixture, and the receiver is created anew by startReceiving, so no
// token or verified state passes from one test to the next.
class TestLocalNetworkSyncService : public QObject
{
    Q_OBJECT

private:
    // Owns the platform fixture that platform() returns. It is only valid between init and
    // cleanup.
    std::unique_ptr<LockFixture> m_lock;
    // Fake clock in milliseconds, read by the receiver through the lambda in startReceiving. Tests
    // move time by changing it: 300'000 is three hundred seconds.
    qint64 m_now = 1'000'000;
    std::unique_ptr<LocalNetworkSyncService> m_receiver;
    // Every result the receiver reports through its callback, in order. Tests count these to prove
    // a receive is reported exactly once, or not at all.
    QList<SyncResult> m_received;

    PlatformFixture& platform() { return m_lock->platform; }

    // A receiver on a free port, ready to receive, with this fixture's clock.
    QString startReceiving()
    {
        // Port 0 lets the system pick a free port. The clock lambda reads m_now on every call, so
        // later changes to m_now reach the running receiver.
        m_receiver = std::make_unique<LocalNetworkSyncService>(0, [this] { return m_now; });
        // startAdvertising returns an error text on failure and nothing on success, so any value
        // here aborts the whole test run.
        if (m_receiver->startAdvertising([this](const SyncResult& result) { m_received.append(result); }))
            qFatal("receiver did not start");
        return m_receiver->currentPayload()->token;
    }
    // Dereferences the payload and its port without checking, so it may only be called while the
    // receiver is advertising.
    quint16 receiverPort() const { return quint16(*m_receiver->currentPayload()->port); }

    // Opens a new connection for each request, so no request shares a connection with another. The
    // result is 0 when no full answer arrives within HttpTestClient's default five seconds.
    int statusOf(const QByteArray& bytes)
    {
        HttpTestClient client(receiverPort());
        client.send(bytes);
        return client.next().status;
    }

    void verify(const QString& token) { QCOMPARE(statusOf(request("POST", "/sync/verify", verifyBody(token))), 200); }

    // Waits up to 10 000 ms while processing events. If the reply has not come by then, the result
    // is a failure whose message is "<no answer>", so a hung run fails the comparison rather than
    // the whole test.
    SyncResult sendWith(LocalNetworkSyncService& sender, const SyncPairingPayload& payload,
                        const QByteArray& passcode = kPasscode)
    {
        std::optional<SyncResult> answer;
        sender.syncWithPairing(payload, SecretBuffer(QByteArrayView(passcode)),
                               AsyncReply<SyncResult>(this, [&answer](SyncResult result) { answer = result; }));
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, 10000))
            return SyncResult::failure(QStringLiteral("<no answer>"));
        return *answer;
    }

private slots:
    // QTest runs this before every test function and before every data row.
    void init()
    {
        m_lock = std::make_unique<LockFixture>();
        m_lock->storePasscode(QString::fromLatin1(kPasscode));
        configureAppSecret(QStringLiteral("0123456789abcdefABCDEF0123456789"));
        m_received.clear();
        m_now = 1'000'000;
    }

    // The receiver is destroyed before the lock fixture that owns the platform.
    void cleanup()
    {
        m_receiver.reset();
        m_lock.reset();
    }

    void receiveModePublishesAFreshToken()
    {
        const QString first = startReceiving();
        const SyncPairingPayload payload = *m_receiver->currentPayload();
        // A token is six characters, each a lowercase letter or a digit.
        QVERIFY(QRegularExpression(QStringLiteral("^[a-z0-9]{6}$")).match(first).hasMatch());
        QCOMPARE(payload.host, std::optional<QString>(QStringLiteral("127.0.0.1")));
        // A network payload carries no method; only the bluetooth payload in
        // theSenderRefusesPayloadsItCannotReach sets one.
        QVERIFY(!payload.method);
        // The serialized form uses the short keys t, h and p in that order, with the port as a
        // number.
        QCOMPARE(QString(payload.toJsonString()),
                 QStringLiteral(R"({"t":"%1","h":"127.0.0.1","p":%2})").arg(first).arg(receiverPort()));
        verify(first);

        // Starting again while already advertising succeeds and issues a new token. After that,
        // the old token is refused both on /sync/data and on /sync/verify.
        QVERIFY(!m_receiver->startAdvertising([](const SyncResult&) {}));
        const QString second = m_receiver->currentPayload()->token;
        QVERIFY(second != first);
        QCOMPARE(statusOf(request("GET", "/sync/data", {}, tokenHeader(first))), 401);
        QCOMPARE(statusOf(request("POST", "/sync/verify", verifyBody(first))), 401);
    }

    void stoppingClosesTheServer()
    {
        startReceiving();
        const quint16 port = receiverPort();
        HttpTestClient open(port);
        m_receiver->stopAdvertising();
        QCOMPARE(m_receiver->currentPayload(), std::nullopt);
        // The connection opened before the stop must be closed by the server, not merely left
        // idle.
        QVERIFY(open.closedWithin());
        HttpTestClient refused(port);
        // With the server gone, a new connection to the same port is refused.
        QVERIFY(!refused.isConnected());
    }

    void aBusyPortFailsTheStart()
    {
        startReceiving();
        // Binds the port the first receiver already holds, so the start must fail with a non-empty
        // error and publish no payload.
        LocalNetworkSyncService second(receiverPort());
        const std::optional<QString> error = second.startAdvertising([](const SyncResult&) {});
        QVERIFY(error && !error->isEmpty());
        QCOMPARE(second.currentPayload(), std::nullopt);
    }

    // The rows show the order of the checks. Method and path come first, giving 404. Next an
    // Origin header gives 403. Then body shape gives 400: non-JSON, non-UTF-8, arrays, nesting 300
    // deep, bodies over 4 KiB, and non-string fields. Then the token gives 401, then a missing
    // lock passcode gives 403, and last a wrong passcode gives 401.
    void verifyAnswersInTheOrderOfItsChecks_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<bool>("lockSet");
        QTest::addColumn<int>("status");
        // TOKEN is replaced with the live token in the test body.
        const QByteArray right = "{\"token\":\"TOKEN\",\"passcode\":\"246810\"}";
        QTest::newRow("right token and passcode")
            << QByteArray("POST") << QByteArray("/sync/verify") << right << QByteArray() << true << 200;
        // A query string does not change the route, while the trailing slash in "other path" does
        // and gets 404.
        QTest::newRow("query string ignored")
            << QByteArray("POST") << QByteArray("/sync/verify?a=b") << right << QByteArray() << true << 200;
        QTest::newRow("wrong passcode") << QByteArray("POST") << QByteArray("/sync/verify")
                                        << QByteArray(R"({"token":"TOKEN","passcode":"000000"})") << QByteArray()
                                        << true << 401;
        QTest::newRow("wrong token") << QByteArray("POST") << QByteArray("/sync/verify")
                                     << QByteArray(R"({"token":"zzzzzz","passcode":"246810"})") << QByteArray() << true
                                     << 401;
        QTest::newRow("no lock passcode")
            << QByteArray("POST") << QByteArray("/sync/verify")
            << QByteArray(R"({"token":"TOKEN","passcode":"000000"})") << QByteArray() << false << 403;
        // The wrong token wins over the missing lock passcode, which shows the token is checked
        // before the lock.
        QTest::newRow("no lock passcode, wrong token")
            << QByteArray("POST") << QByteArray("/sync/verify") << QByteArray(R"({"token":"zzzzzz","passcode":"1"})")
            << QByteArray() << false << 401;
        QTest::newRow("passcode missing") << QByteArray("POST") << QByteArray("/sync/verify")
                                          << QByteArray(R"({"token":"TOKEN"})") << QByteArray() << true << 401;
        // A null token counts as a wrong token (401), but a number token counts as a malformed
        // body (400).
        QTest::newRow("token null") << QByteArray("POST") << QByteArray("/sync/verify")
                                    << QByteArray(R"({"token":null,"passcode":"246810"})") << QByteArray() << true
                                    << 401;
        QTest::newRow("token a number") << QByteArray("POST") << QByteArray("/sync/verify")
                                        << QByteArray(R"({"token":123,"passcode":"246810"})") << QByteArray() << true
                                        << 400;
        QTest::newRow("passcode a number, token missing")
            << QByteArray("POST") << QByteArray("/sync/verify") << QByteArray(R"({"passcode":246810})") << QByteArray()
            << true << 400;
        QTest::newRow("array") << QByteArray("POST") << QByteArray("/sync/verify") << QByteArray("[1]") << QByteArray()
                               << true << 400;
        QTest::newRow("not JSON") << QByteArray("POST") << QByteArray("/sync/verify") << QByteArray("token=TOKEN")
                                  << QByteArray() << true << 400;
        QTest::newRow("not UTF-8") << QByteArray("POST") << QByteArray("/sync/verify")
                                   << QByteArray("{\"token\":\"TOKEN\",\"passcode\":\"\xff\"}") << QByteArray() << true
                                   << 400;
        QTest::newRow("nested too deep") << QByteArray("POST") << QByteArray("/sync/verify")
                                         << QByteArray(300, '[') + QByteArray(300, ']') << QByteArray() << true << 400;
        // The body is about 5,000 bytes, over the 4 KiB limit. The limit is reported as a bad
        // request (400), not as 413.
        QTest::newRow("body over 4 KiB") << QByteArray("POST") << QByteArray("/sync/verify")
                                         << "{\"token\":\"" + QByteArray(5000, 'a') + "\"}" << QByteArray() << true
                                         << 400;
        QTest::newRow("sent by a web page") << QByteArray("POST") << QByteArray("/sync/verify") << right
                                            << QByteArray("Origin: http://evil.example\r\n") << true << 403;
        QTest::newRow("GET verify") << QByteArray("GET") << QByteArray("/sync/verify") << QByteArray() << QByteArray()
                                    << true << 404;
        QTest::newRow("POST data") << QByteArray("POST") << QByteArray("/sync/data") << QByteArray() << QByteArray()
                                   << true << 404;
        QTest::newRow("other path") << QByteArray("POST") << QByteArray("/sync/verify/") << right << QByteArray()
                                    << true << 404;
    }

    void verifyAnswersInTheOrderOfItsChecks()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, headers);
        QFETCH(bool, lockSet);
        QFETCH(int, status);
        // Only rows marked lockSet false run without a lock passcode; the rest keep the one init
        // stored.
        if (!lockSet)
            LockService::clearLockPassword();
        // Created before the receiver starts, so every line from startup through the answer is
        // captured.
        LogCapture log;
        const QString token = startReceiving();
        body.replace("TOKEN", token.toUtf8());
        QCOMPARE(statusOf(request(method, path, body, headers)), status);
        // Neither the token nor the passcode may appear in any log line, whatever status the
        // request got.
        for (const QString& line : log.lines()) {
            QVERIFY(!line.contains(token));
            QVERIFY(!line.contains(QLatin1String(kPasscode)));
        }
    }

    void dataAndReceiveNeedAVerifiedToken_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("data") << QByteArray("GET") << QByteArray("/sync/data");
        QTest::newRow("receive") << QByteArray("POST") << QByteArray("/sync/receive");
    }

    void dataAndReceiveNeedAVerifiedToken()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        platform().keyValueStore().setString(kVaultKey, vaultOf({QStringLiteral("Mail")}));
        const QString token = startReceiving();
        // /sync/receive needs a real payload; one built from the Mail vault is merged into that
        // same vault.
        const QByteArray body = method == "POST" ? MergePasswordService::createSyncPayload()->toUtf8() : QByteArray();
        // The first three requests show a verified token is required: no header, the right token
        // before verify, and an unverified token after verify are each refused.
        QCOMPARE(statusOf(request(method, path, body)), 401);
        QCOMPARE(statusOf(request(method, path, body, tokenHeader(token))), 401);
        verify(token);
        QCOMPARE(statusOf(request(method, path, body, tokenHeader(QStringLiteral("zzzzzz")))), 401);
        QCOMPARE(statusOf(request(method, path, body, tokenHeader(token))), 200);
        // Using a verified token does not use it up.
        QCOMPARE(statusOf(request(method, path, body, tokenHeader(token))), 200);
    }

    void dataAnswersTheSyncPayload()
    {
        platform().keyValueStore().setString(kVaultKey, vaultOf({QStringLiteral("Mail")}));
        const QString token = startReceiving();
        verify(token);
        HttpTestClient client(receiverPort());
        client.send(request("GET", "/sync/data", {}, tokenHeader(token)));
        const HttpTestClient::Answer answer = client.next();
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.head.contains("Content-Type: application/json; charset=utf-8"));
        // The body must parse as JSON with an app field and one data category, one for each
        // category in the stored vault.
        const auto json = nlohmann::ordered_json::parse(answer.body.toStdString());
        QVERIFY(json.contains("app"));
        QCOMPARE(json["data"].size(), 1u);
    }

    void dataWithoutAnAppSecretIsAServerError()
    {
        // An empty secret still lets verify succeed; only building the payload for /sync/data
        // fails, with 500.
        configureAppSecret(QString());
        const QString token = startReceiving();
        verify(token);
        QCOMPARE(statusOf(request("GET", "/sync/data", {}, tokenHeader(token))), 500);
    }

    void aVerifiedTokenLastsThreeHundredSeconds()
    {
        const QString token = startReceiving();
        verify(token);
        const QByteArray data = request("GET", "/sync/data", {}, tokenHeader(token));
        // Exactly 300'000 ms after verify the token still works, so the limit is inclusive. One
        // millisecond later it is refused.
        m_now += 300'000;
        QCOMPARE(statusOf(data), 200);
        m_now += 1;
        QCOMPARE(statusOf(data), 401);
        // An expired token is dropped, not revived by a clock that comes back.
        m_now -= 10'000;
        QCOMPARE(statusOf(data), 401);
    }

    void aLaterVerifyMovesTheExpiry()
    {
        const QString token = startReceiving();
        verify(token);
        // The second verify restarts the window. At 450 s after the first verify, it is only 250 s
        // after the second, so the token still works.
        m_now += 200'000;
        verify(token);
        m_now += 250'000;
        QCOMPARE(statusOf(request("GET", "/sync/data", {}, tokenHeader(token))), 200);
    }

    void tooManyWrongPasscodesBurnTheToken()
    {
        const QString token = startReceiving();
        QSignalSpy burnt(m_receiver.get(), &LocalNetworkSyncService::tokenBurnt);
        // Each wrong passcode gets 401, and the token stays usable until the limit is reached.
        for (int i = 0; i < SyncReceiveRoutes::kMaxWrongPasscodes; ++i) {
            QVERIFY(!m_receiver->isTokenBurnt());
            QCOMPARE(statusOf(request("POST", "/sync/verify", verifyBody(token, "000000"))), 401);
        }
        QVERIFY(m_receiver->isTokenBurnt());
        // Waits for the signal rather than checking it once, so the test still passes if the
        // signal arrives after the last answer.
        QTRY_COMPARE(burnt.size(), 1);
        // Once burnt, even the right passcode is refused.
        QCOMPARE(statusOf(request("POST", "/sync/verify", verifyBody(token))), 401);

        // A new start issues a new token and clears the burnt state. The signal is not sent again.
        QVERIFY(!m_receiver->startAdvertising([](const SyncResult&) {}));
        QVERIFY(!m_receiver->isTokenBurnt());
        verify(m_receiver->currentPayload()->token);
        QCOMPARE(burnt.size(), 1);
    }

    void receiveMergesAndReportsOnce()
    {
        // The payload holds Mail and Bank; the receiver's own vault is then replaced with Games.
        // The merge result of 3 categories and 3 entries is 2 sent plus 1 kept.
        platform().keyValueStore().setString(kVaultKey, vaultOf({QStringLiteral("Mail"), QStringLiteral("Bank")}));
        const QString sent = *MergePasswordService::createSyncPayload();
        platform().keyValueStore().setString(kVaultKey, vaultOf({QStringLiteral("Games")}));
        const QString token = startReceiving();
        verify(token);

        HttpTestClient client(receiverPort());
        client.send(request("POST", "/sync/receive", sent.toUtf8(), tokenHeader(token)));
        QCOMPARE(client.next().status, 200);
        QTRY_COMPARE(m_received.size(), 1);
        QVERIFY(m_received.first().success);
        QCOMPARE(m_received.first().categories, 3);
        QCOMPARE(m_received.first().entries, 3);
        // payloadChars counts the QString length of the payload that was sent.
        QCOMPARE(m_received.first().payloadChars, sent.size());
        // Waits 50 ms so that a second report, if one came, would be counted.
        QTest::qWait(50);
        QCOMPARE(m_received.size(), 1);
        // Receive mode goes on until its owner ends it.
        QVERIFY(m_receiver->currentPayload());
    }

    void aFailedReceiveReportsNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("nonsense");
        QTest::newRow("not UTF-8") << QByteArray("{\"a\":\"\xc3\"}");
        QTest::newRow("nested too deep") << "{\"data\":" + QByteArray(300, '[') + QByteArray(300, ']') + "}";
        // An empty body also fails with 500 and no report, like the malformed ones.
        QTest::newRow("empty") << QByteArray();
    }

    // Each body passes the token check but fails in the merge, so the answer is 500 and the
    // receive callback is never called.
    void aFailedReceiveReportsNothing()
    {
        QFETCH(QByteArray, body);
        const QString token = startReceiving();
        verify(token);
        QCOMPARE(statusOf(request("POST", "/sync/receive", body, tokenHeader(token))), 500);
        QTest::qWait(20);
        QVERIFY(m_received.isEmpty());
    }

    // Both services use the same platform fixture, so the sender pulls the same two-category vault
    // it holds. The result is 2 categories and 2 entries on both sides.
    void twoServicesSyncOverLoopback()
    {
        platform().keyValueStore().setString(kVaultKey, vaultOf({QStringLiteral("Mail"), QStringLiteral("Bank")}));
        startReceiving();
        LocalNetworkSyncService sender(0);
        const SyncResult result = sendWith(sender, *m_receiver->currentPayload());
        QVERIFY2(result.success, qPrintable(result.message.value_or(QString())));
        QCOMPARE(result.categories, 2);
        QCOMPARE(result.entries, 2);
        QTRY_COMPARE(m_received.size(), 1);
        QCOMPARE(m_received.first().payloadChars, result.payloadChars);
        QCOMPARE(m_received.first().categories, 2);
    }

    void theSenderPullsMergesAndPushes()
    {
        // The peer's payload is built from a "Peer" vault, and the local vault is then set to
        // "Mine". The merged result therefore holds 2 categories, which the pushed body must
        // carry.
        platform().keyValueStore().setString(kVaultKey, vaultOf({QStringLiteral("Peer")}));
        ScriptedPeer peer;
        peer.dataBody = MergePasswordService::createSyncPayload()->toUtf8();
        platform().keyValueStore().setString(kVaultKey, vaultOf({QStringLiteral("Mine")}));
        SyncHttpServer server(peer);
        QVERIFY(server.listen(0));
        LocalNetworkSyncService sender(0);

        const SyncResult result =
            sendWith(sender, {QStringLiteral("tok123"), QStringLiteral("127.0.0.1"), server.serverPort(), {}});
        QVERIFY(result.success);
        QCOMPARE(result.categories, 2);
        QCOMPARE(peer.heads.size(), 3);
        // Verify goes first, with the exact JSON body, a JSON content type and no token header.
        // The pull and the push that follow both carry the token in x-sync-token.
        QCOMPARE(peer.bodies.at(0), QByteArray(R"({"token":"tok123","passcode":"246810"})"));
        QCOMPARE(peer.heads.at(0).header("content-type"), std::optional<QByteArray>("application/json; charset=utf-8"));
        QCOMPARE(peer.heads.at(0).header("x-sync-token"), std::nullopt);
        QCOMPARE(peer.heads.at(1).method, QByteArray("GET"));
        QCOMPARE(peer.heads.at(1).header("x-sync-token"), std::optional<QByteArray>("tok123"));
        QCOMPARE(peer.heads.at(2).path, QByteArray("/sync/receive"));
        QCOMPARE(peer.heads.at(2).header("x-sync-token"), std::optional<QByteArray>("tok123"));
        const auto pushed = nlohmann::ordered_json::parse(peer.bodies.at(2).toStdString());
        QCOMPARE(pushed["data"].size(), 2u);
        // payloadChars matches the pushed body decoded as UTF-8 and counted in QString length.
        QCOMPARE(result.payloadChars, QString::fromUtf8(peer.bodies.at(2)).size());
    }

    // Each row makes one step fail. Statuses other than 401 and 403 on verify are reported with
    // their code. A refused pull arrives with an empty body, since ScriptedPeer sends dataBody
    // only with 200, and fails as invalid JSON.
    void theSenderReportsEachFailure_data()
    {
        QTest::addColumn<int>("verifyStatus");
        QTest::addColumn<int>("dataStatus");
        QTest::addColumn<QByteArray>("dataBody");
        QTest::addColumn<int>("receiveStatus");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong passcode") << 401 << 200 << QByteArray() << 200 << "Invalid passcode";
        QTest::newRow("no lock passcode") << 403 << 200 << QByteArray() << 200 << "Target device has no lock passcode";
        QTest::newRow("other verify status") << 500 << 200 << QByteArray() << 200 << "Verification failed (500)";
        QTest::newRow("refused pull") << 200 << 401 << QByteArray() << 200 << "Invalid JSON file format";
        QTest::newRow("data not a payload")
            << 200 << 200 << QByteArray(R"({"app":{},"data":[]})") << 200 << "Invalid data structure in import file";
        // A fingerprint that does not match this app's secret fails the decryption step.
        QTest::newRow("data under another secret")
            << 200 << 200 << QByteArray(R"({"app":{"fingerprint":"AAAA"},"data":{}})") << 200
            << "Failed to decrypt imported passwords. Please ensure the file was exported from this app.";
        // An empty JSON object gets through the pull and merge, so the run reaches the push, which
        // the 500 refuses.
        QTest::newRow("refused push") << 200 << 200 << QByteArray("{}") << 500
                                      << "Failed to save merged data on target device";
    }

    void theSenderReportsEachFailure()
    {
        QFETCH(int, verifyStatus);
        QFETCH(int, dataStatus);
        QFETCH(QByteArray, dataBody);
        QFETCH(int, receiveStatus);
        QFETCH(QString, message);
        ScriptedPeer peer;
        peer.verifyStatus = verifyStatus;
        peer.dataStatus = dataStatus;
        peer.dataBody = dataBody;
        peer.receiveStatus = receiveStatus;
        SyncHttpServer server(peer);
        QVERIFY(server.listen(0));
        LocalNetworkSyncService sender(0);
        const SyncResult result =
            sendWith(sender, {QStringLiteral("tok123"), QStringLiteral("127.0.0.1"), server.serverPort(), {}});
        QVERIFY(!result.success);
        QCOMPARE(result.message, std::optional<QString>(message));
    }

    // A second passcode check would count twice toward the receiver's limit of wrong passcodes.
    void eachRequestGoesOutOnceWhenThePeerClosesUnanswered_data()
    {
        QTest::addColumn<QList<UserServer::Answer>>("answers");
        QTest::addColumn<QByteArrayList>("paths");
        // The peer closes the connection without answering the last request; earlier requests get
        // normal 200 answers.
        const UserServer::Answer closed{200, {}, UserServer::Delivery::Unanswered};
        QTest::newRow("verify") << QList<UserServer::Answer>{closed} << QByteArrayList{"/sync/verify"};
        QTest::newRow("data") << QList<UserServer::Answer>{{200, {}}, closed}
                              << QByteArrayList{"/sync/verify", "/sync/data"};
        QTest::newRow("receive") << QList<UserServer::Answer>{{200, {}}, {200, {}}, closed}
                                 << QByteArrayList{"/sync/verify", "/sync/data", "/sync/receive"};
    }

    void eachRequestGoesOutOnceWhenThePeerClosesUnanswered()
    {
        QFETCH(QList<UserServer::Answer>, answers);
        QFETCH(QByteArrayList, paths);
        platform().keyValueStore().setString(kVaultKey, vaultOf({QStringLiteral("Peer")}));
        const QByteArray peerPayload = MergePasswordService::createSyncPayload()->toUtf8();
        // Only the receive row reaches a merge, so only it needs a real payload in the data
        // answer.
        if (answers.size() == 3)
            answers[1].body = peerPayload;
        UserServer peer;
        peer.answers = answers;
        LocalNetworkSyncService sender(0);

        const SyncResult result =
            sendWith(sender, {QStringLiteral("tok123"), QStringLiteral("127.0.0.1"), peer.serverPort(), {}});
        // Gives any repeated request 100 ms to reach the peer before the recorded paths are
        // compared.
        QTest::qWait(100);

        QByteArrayList recorded;
        for (const UserServer::Request& request : std::as_const(peer.requests))
            recorded.append(request.path);
        QCOMPARE(recorded, paths);
        QVERIFY(!result.success);
        QCOMPARE(result.message, std::optional<QString>(u"The device closed the connection before answering"_s));
    }

    // Half a payload is not an empty one: nothing is merged and the transfer's failure is reported.
    void aBrokenPullIsReportedAsWhatHappened_data()
    {
        QTest::addColumn<UserServer::Delivery>("delivery");
        QTest::addColumn<QString>("message");
        QTest::newRow("cut off in the body") << UserServer::Delivery::HalfBody
                                             << u"The connection to the device broke before its whole answer arrived"_s;
        QTest::newRow("silent") << UserServer::Delivery::Silent << u"The device did not answer in time"_s;
    }

    void aBrokenPullIsReportedAsWhatHappened()
    {
        QFETCH(UserServer::Delivery, delivery);
        QFETCH(QString, message);
        platform().keyValueStore().setString(kVaultKey, vaultOf({QStringLiteral("Peer")}));
        const QByteArray peerPayload = MergePasswordService::createSyncPayload()->toUtf8();
        const QString mine = vaultOf({QStringLiteral("Mine")});
        platform().keyValueStore().setString(kVaultKey, mine);
        UserServer peer;
        peer.answers = {{200, {}}, {200, peerPayload, delivery}};
        LocalNetworkSyncService sender(0);
        // A 300 ms deadline makes the Silent row end quickly with its timeout message.
        sender.setRequestDeadline(std::chrono::milliseconds(300));

        const SyncResult result =
            sendWith(sender, {QStringLiteral("tok123"), QStringLiteral("127.0.0.1"), peer.serverPort(), {}});

        // Only verify and data arrive; a broken pull stops the run before any push.
        QCOMPARE(peer.requests.size(), 2);
        QVERIFY(!result.success);
        QCOMPARE(result.message.value_or(QString()), message);
        // The local vault is left exactly as it was.
        QCOMPARE(platform().keyValueStore().string(kVaultKey), std::optional<QString>(mine));
    }

    // Only a dotted four-part IPv4 host with a port from 1 to 65535 and no method is accepted.
    // Host names, IPv6, short IPv4 forms, out-of-range ports and a bluetooth method are all
    // refused.
    void theSenderRefusesPayloadsItCannotReach_data()
    {
        QTest::addColumn<SyncPairingPayload>("payload");
        QTest::newRow("host name") << payloadOf("tok", "localhost", 45892);
        QTest::newRow("IPv6") << payloadOf("tok", "::1", 45892);
        QTest::newRow("short IPv4 form") << payloadOf("tok", "127.1", 45892);
        QTest::newRow("port 0") << payloadOf("tok", "127.0.0.1", 0);
        QTest::newRow("port too large") << payloadOf("tok", "127.0.0.1", 65536);
        // The bluetooth row has no host and no port, only a method.
        QTest::newRow("bluetooth") << payloadOf("tok", nullptr, std::nullopt, "bluetooth");
    }

    void theSenderRefusesPayloadsItCannotReach()
    {
        QFETCH(SyncPairingPayload, payload);
        LocalNetworkSyncService sender(0);
        QCOMPARE(sendWith(sender, payload).message, std::optional<QString>(QStringLiteral("Invalid pairing payload")));
    }

    void anUnreachablePeerEndsTheRunWithTheErrorText()
    {
        startReceiving();
        const quint16 port = receiverPort();
        // Stopping closes the port, so the connection is refused. Only a non-empty message is
        // checked, not its text.
        m_receiver->stopAdvertising();
        LocalNetworkSyncService sender(0);
        const SyncResult result = sendWith(sender, {QStringLiteral("tok"), QStringLiteral("127.0.0.1"), port, {}});
        QVERIFY(!result.success);
        QVERIFY(result.message && !result.message->isEmpty());
    }

    // The socket refuses an address without a route inside connectToHost, as it does any address
    // when the network is off: the run still ends, with the transfer's failure in the user's language.
    void aPeerWithoutARouteEndsTheRun_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("message");
        QTest::newRow("English") << u"en"_s << u"The device could not be reached"_s;
        QTest::newRow("Arabic") << u"ar"_s << u"تعذّر الوصول إلى الجهاز"_s;
    }

    void aPeerWithoutARouteEndsTheRun()
    {
        QFETCH(QString, locale);
        QFETCH(QString, message);
        // Sets the running language to the row's locale for the scope of this test, which the
        // expected message depends on.
        const RunningLocalizations texts(locale);
        LocalNetworkSyncService sender(0);
        const SyncResult result = sendWith(sender, {QStringLiteral("tok"), QStringLiteral("255.255.255.255"), 9, {}});
        QVERIFY(!result.success);
        QCOMPARE(result.message, std::optional<QString>(message));
    }

    void syncWithDeviceIsAlwaysRefused()
    {
        LocalNetworkSyncService service(0);
        std::optional<SyncResult> answer;
        service.syncWithDevice({QStringLiteral("n"), QStringLiteral("d"), QStringLiteral("tok")},
                               AsyncReply<SyncResult>(nullptr, [&](SyncResult r) { answer = r; }));
        QCOMPARE(answer->message, std::optional<QString>(QStringLiteral(
                                      "Please scan the QR code on the target device to sync via local network.")));
    }

    void localAddressFollowsItsRule_data()
    {
        QTest::addColumn<QString>("wifi");
        QTest::addColumn<QStringList>("interfaces");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("address");
        QTest::newRow("wifi first") << "192.168.1.5" << QStringList{QStringLiteral("10.0.0.2")} << false
                                    << "192.168.1.5";
        QTest::newRow("wifi 0.0.0.0 is skipped")
            << "0.0.0.0" << QStringList{QStringLiteral("10.0.0.2")} << false << "10.0.0.2";
        // Of two non-loopback interfaces, the first in list order is taken.
        QTest::newRow("loopback is skipped")
            << "" << QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("10.0.0.3"), QStringLiteral("10.0.0.4")}
            << false << "10.0.0.3";
        QTest::newRow("nothing found") << "" << QStringList{QStringLiteral("127.0.0.1")} << false << "0.0.0.0";
        QTest::newRow("facility fails") << "" << QStringList{} << true << "0.0.0.0";
    }

    void localAddressFollowsItsRule()
    {
        QFETCH(QString, wifi);
        QFETCH(QStringList, interfaces);
        QFETCH(bool, failing);
        QFETCH(QString, address);
        FakeNetworkInfo network;
        network.wifi = wifi;
        network.failing = failing;
        for (const QString& entry : interfaces)
            network.list.append({QStringLiteral("eth0"), entry});
        QCOMPARE(localIpv4Address(network), address);
    }
};

} // namespace test_local_network_sync_service

// The moc include is needed because a Q_OBJECT class is defined in this .cpp file.
QUILLBOX_TEST_GUILESS_MAIN(test_local_network_sync_service::TestLocalNetworkSyncService)
#include "test_local_network_sync_service.moc"
