/*
 * Tests the update check from both ends. The static helpers isVersionLower and offerFor are called
 * directly on strings and parsed JSON. check() runs end to end against a local SchemaServer or
 * UserServer, each scripted with a status, a body and an optional stall. Each end-to-end test sets
 * the schema address, calls check() and waits for the checked signal, whose one argument is an
 * optional offer. A failure, a refusal or a version that is not newer must all arrive as no offer,
 * never as silence.
 */
#include "core/update/app_update_service.h"
#include "log_capture.h"
#include "platform_fixture.h"
#include "schema_server.h"
#include "test_program.h"
#include "user_server.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// Outside this file's namespace, where QCOMPARE looks for it: beside the type it prints.
char* toString(const std::optional<AppUpdateOffer>& offer)
{
    // QCOMPARE calls this to print either side of a failed comparison of optional offers; the text
    // goes back in a buffer from qstrdup or QTest::toString, which the test framework frees.
    if (!offer)
        return qstrdup("no offer");
    return QTest::toString(QStringLiteral("offer %1 at %2").arg(offer->version, offer->url));
}

namespace test_app_update_service {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// The answer expected whenever nothing should be offered, whether the version is current or the
// check failed.
const std::optional<AppUpdateOffer> kNoOffer;

std::optional<AppUpdateOffer> offer(const char* version, const char* url)
{
    return AppUpdateOffer{QString::fromUtf8(version), QString::fromUtf8(url)};
}

// Joins text pieces instead of building JSON, so callers may pass broken fragments. For example,
// schemaFor("{...}", "1.2") gives {"version":"1.2","platforms":[{...}]}. The default root 9.9.9 is
// above every running version the tests set.
QByteArray schemaFor(const char* platformEntries, const char* rootVersion = "9.9.9")
{
    return QByteArray(R"({"version":")") + rootVersion + R"(","platforms":[)" + platformEntries + "]}";
}

// Runs one check against the server; false when it never answered.
bool runCheck(AppUpdateService& service, SchemaServer& server, std::optional<AppUpdateOffer>& answer)
{
    // The spy is made before check(), so an answer emitted while check() is still running is not
    // lost.
    service.setSchemaUrl(server.schemaUrl());
    QSignalSpy spy(&service, &AppUpdateService::checked);
    service.check();
    if (!spy.wait(5000))
        return false;
    // Takes the first answer, then fails if a second checked signal had already arrived, even when
    // the first answer was right.
    answer = spy.takeFirst().at(0).value<std::optional<AppUpdateOffer>>();
    return spy.isEmpty();
}

} // namespace

// One instance serves every test slot, so the package version written into m_platform carries
// over; a test that sets none runs with what an earlier one left.
class TestAppUpdateService : public QObject
{
    Q_OBJECT

private slots:
    // The logging tests match debug lines from the service, which would not be written without
    // this rule.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("quillbox.update.debug=true")); }
    // Runs before each test; only testModeSkipsTheRequest sets the test-mode variable, and without
    // clearing it every later test would skip its request.
    void init() { qunsetenv("QUILLBOX_TEST_MODE"); }

    void isVersionLower_data();
    void isVersionLower();
    void offerFor_data();
    void offerFor();
    void offerForIgnoresAnythingButAnObjectWithPlatforms();
    void offerForNeverWritesOutDeeplyNestedValues();
    void platformNameIsTheBuildSettingLowerCased();

    void check_data();
    void check();
    void checkSendsOneGetWithTheSchemaHeaders();
    void checkLogsAtMost2KBOfTheBody();
    void checkRefusesAHostileBody_data();
    void checkRefusesAHostileBody();
    void checkLogsAtMost64CharactersOfTheVersion();
    void checkGivesUpAtTheDeadline_data();
    void checkGivesUpAtTheDeadline();
    void aCloseBeforeTheAnswerSendsTheCheckOnce();
    void testModeSkipsTheRequest();
    void destroyingTheServiceMidRequestAnswersNothing();

private:
    PlatformFixture m_platform;
};

// Each row is named for the rule it pins. Dotted pieces compare as numbers and missing pieces
// count as 0. Anything after + or - is ignored, and a non-number piece counts as 0.
void TestAppUpdateService::isVersionLower_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("lower");

    const auto row = [](const char* name, const char* running, const char* offered, bool lower) {
        QTest::newRow(name) << QString::fromUtf8(running) << QString::fromUtf8(offered) << lower;
    };
    // As text "1.10" sorts before "1.2"; as numbers 2 < 10, so 1.2 is lower.
    row("numbers, not text", "1.2", "1.10", true);
    row("newer is not lower", "1.10", "1.2", false);
    row("missing parts count as 0", "1.2.0", "1.2", false);
    row("shorter is lower when the rest is not 0", "1.2", "1.2.1", true);
    row("build number ignored", "1.2.0+45", "1.2.0", false);
    // 1.2.0+99 reads as 1.2.0, so a build number alone never makes an update.
    row("build number never makes it newer", "1.2.0", "1.2.0+99", false);
    row("pre-release suffix ignored", "2.0.0-beta", "2.0.0", false);
    row("non-number piece is 0", "1.x", "1.0", false);
    // "1.x" reads as 1.0: below 1.1, equal to 1.0 in the row above.
    row("non-number piece below a number", "1.x", "1.1", true);
    row("surrounding space", " 1.2.3 ", "1.2.4", true);
    row("leading zeros", "1.02", "1.2", false);
    // Both second pieces exceed 64 bits; 20 digits against 21, so the running version is lower.
    row("longer than 64 bits", "1.99999999999999999999", "1.100000000000000000000", true);
    // No pieces means every piece is 0, so any positive offer is higher, while an empty offer is
    // never higher.
    row("empty running version has no parts", "", "0.0.1", true);
    row("empty offered version", "0.0.1", "", false);
    row("equal", "3.4.5", "3.4.5", false);
}

void TestAppUpdateService::isVersionLower()
{
    QFETCH(QString, running);
    QFETCH(QString, offered);
    QFETCH(bool, lower);
    QCOMPARE(AppUpdateService::isVersionLower(running, offered), lower);
}

// Every row is matched against platform linux. The entry name matches in any case and with spaces
// around it, and an entry's own version replaces the root one. Only the first matching entry
// counts, and members of another JSON type count as absent.
void TestAppUpdateService::offerFor_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QByteArray>("schema");
    QTest::addColumn<std::optional<AppUpdateOffer>>("expected");

    const auto row = [](const char* name, const char* running, const QByteArray& schema,
                        const std::optional<AppUpdateOffer>& expected) {
        QTest::newRow(name) << QString::fromUtf8(running) << schema << expected;
    };
    row("root version, name in any case, address trimmed", "1.2.3",
        schemaFor(R"({"name":" Linux ","url":"  https://example.com/download  "})"),
        offer("9.9.9", "https://example.com/download"));
    // The entry's 1.0.0 equals the running version, so nothing is offered although the root's
    // 9.9.9 is newer.
    row("entry version wins over the root", "1.0.0",
        schemaFor(R"({"name":"linux","version":"1.0.0","url":"https://example.com/d"})"), kNoOffer);
    row("entry version offered", "1.0.0",
        schemaFor(R"({"name":"linux","version":"1.0.1","url":"https://example.com/d"})"),
        offer("1.0.1", "https://example.com/d"));
    row("same version", "1.2.0", schemaFor(R"({"name":"linux","url":"https://example.com/d"})", "1.2"), kNoOffer);
    row("older schema", "2.0.0", schemaFor(R"({"name":"linux","url":"https://example.com/d"})", "1.9.9"), kNoOffer);
    row("platform missing", "1.0.0", schemaFor(R"({"name":"macos","url":"https://example.com/d"})"), kNoOffer);
    // The first linux entry has an empty address and yields nothing; the valid second entry is
    // never consulted.
    row("only the first matching entry counts", "1.0.0",
        schemaFor(R"({"name":"linux","url":""},{"name":"linux","url":"https://example.com/d"})"), kNoOffer);
    row("entries that are not objects are skipped", "1.0.0",
        schemaFor(R"("linux",null,{"name":"linux","url":"http://example.com/d"})"),
        offer("9.9.9", "http://example.com/d"));
    // The root version is the number 2 and the entry has none, so there is no version to offer.
    row("a version of another JSON type counts as absent", "1.0.0",
        R"({"version":2,"platforms":[{"name":"linux","url":"https://example.com/d"}]})", kNoOffer);
    row("an entry's version of another JSON type gives way to the root", "1.0.0",
        schemaFor(R"({"name":"linux","version":["9"],"url":"https://example.com/d"})"),
        offer("9.9.9", "https://example.com/d"));
    row("a name of another JSON type matches no platform", "1.0.0",
        schemaFor(R"({"name":["linux"],"url":"https://example.com/d"})"), kNoOffer);
    row("an address of another JSON type counts as absent", "1.0.0",
        schemaFor(R"({"name":"linux","url":{"href":"https://example.com/d"}})"), kNoOffer);
    row("no version anywhere", "1.0.0", R"({"platforms":[{"name":"linux","url":"https://example.com/d"}]})", kNoOffer);
    row("blank version everywhere", "1.0.0",
        schemaFor(R"({"name":"linux","version":"  ","url":"https://example.com/d"})", " "), kNoOffer);
    // Only http and https addresses are offered; file, script, custom and relative ones give
    // nothing.
    row("file address", "1.0.0", schemaFor(R"({"name":"linux","url":"file:///etc/passwd"})"), kNoOffer);
    row("script address", "1.0.0", schemaFor(R"({"name":"linux","url":"javascript:alert(1);"})"), kNoOffer);
    row("custom scheme", "1.0.0", schemaFor(R"({"name":"linux","url":"quillbox://update"})"), kNoOffer);
    row("relative address", "1.0.0", schemaFor(R"({"name":"linux","url":"/download"})"), kNoOffer);
}

void TestAppUpdateService::offerFor()
{
    QFETCH(QString, running);
    QFETCH(QByteArray, schema);
    QFETCH(std::optional<AppUpdateOffer>, expected);
    // Every row must hold valid JSON, since it is parsed here, and the platform is passed in so
    // results do not depend on the test machine.
    QCOMPARE(AppUpdateService::offerFor(running, QStringLiteral("linux"), Json::parse(schema.toStdString())), expected);
}

// Only an object whose platforms member is an array can yield an offer.
void TestAppUpdateService::offerForIgnoresAnythingButAnObjectWithPlatforms()
{
    const auto platform = QStringLiteral("linux");
    const auto running = QStringLiteral("1.0");
    const Json withoutPlatforms = Json::parse(R"({"version":"2"})");
    const Json platformsNotAnArray = Json::parse(R"({"version":"2","platforms":{"name":"linux","url":"https://e"}})");
    QCOMPARE(AppUpdateService::offerFor(running, platform, Json::array()), kNoOffer);
    QCOMPARE(AppUpdateService::offerFor(running, platform, withoutPlatforms), kNoOffer);
    QCOMPARE(AppUpdateService::offerFor(running, platform, platformsNotAnArray), kNoOffer);
}

// A value nested 100,000 levels deep where a text belongs: written out as text, it took one stack
// frame per level. Built level by level, since parsing it into an object would copy it recursively.
void TestAppUpdateService::offerForNeverWritesOutDeeplyNestedValues()
{
    // Each level is moved into a new outer array, so building never recurses. It is rebuilt per
    // member rather than copied, since a copy would recurse once per level.
    const auto deeplyNested = [] {
        Json value = Json::array();
        for (int level = 1; level < 100000; ++level) {
            Json outer = Json::array();
            outer.push_back(std::move(value));
            value = std::move(outer);
        }
        return value;
    };
    const Json entry = Json::parse(R"({"name":"linux","url":"https://example.com/d"})");
    // The deep value goes in turn into the root version, the entry name and the entry address.
    // Each time that member is not a string, so no offer may result.
    for (const char* member : {"version", "name", "url"}) {
        Json schema = Json::object();
        schema["version"] = "9";
        schema["platforms"] = Json::array({entry});
        Json& target = std::string_view(member) == "version" ? schema : schema["platforms"][0];
        target[member] = deeplyNested();
        QCOMPARE(AppUpdateService::offerFor(QStringLiteral("1.0"), QStringLiteral("linux"), schema), kNoOffer);
    }
}

// The name depends on the build, so only its form is tested.
void TestAppUpdateService::platformNameIsTheBuildSettingLowerCased()
{
    const QString name = AppUpdateService::currentPlatformName();
    QVERIFY(!name.isEmpty());
    QCOMPARE(name, name.toLower());
}

// Only a 200 answer holding a newer schema yields an offer. Every other status and every empty,
// non-JSON or cut-off body must still give exactly one signal with no offer.
void TestAppUpdateService::check_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("appVersion");
    QTest::addColumn<std::optional<AppUpdateOffer>>("expected");

    const QByteArray newer = schemaFor(R"({"name":"linux","url":"https://example.com/d"})");
    const auto v = QStringLiteral("1.2.3");
    QTest::newRow("newer version") << 200 << newer << v << offer("9.9.9", "https://example.com/d");
    // The build number is ignored, so 1.2.3+7 equals 1.2.3.
    QTest::newRow("same version") << 200 << schemaFor(R"({"name":"linux","url":"https://example.com/d"})", "1.2.3+7")
                                  << v << kNoOffer;
    QTest::newRow("server error") << 500 << newer << v << kNoOffer;
    QTest::newRow("not found") << 404 << newer << v << kNoOffer;
    QTest::newRow("no content") << 204 << QByteArray() << v << kNoOffer;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>maintenance</html>") << v << kNoOffer;
    QTest::newRow("truncated JSON") << 200 << newer.left(newer.size() / 2) << v << kNoOffer;
    // isVersionLower ranks an empty version below any offer, yet check must offer nothing when the
    // package version is empty.
    QTest::newRow("no package version") << 200 << newer << QString() << kNoOffer;
}

void TestAppUpdateService::check()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, appVersion);
    QFETCH(std::optional<AppUpdateOffer>, expected);

    // This stays in the shared fixture for the tests that follow.
    m_platform.packageInfo().versionText = appVersion;
    SchemaServer server;
    // std::nullopt is the stall field left unset; checkGivesUpAtTheDeadline passes 10 instead.
    server.response = SchemaServer::Response{status, body, std::nullopt};
    AppUpdateService service;
    std::optional<AppUpdateOffer> answer;
    QVERIFY(runCheck(service, server, answer));
    QCOMPARE(answer, expected);
    QVERIFY(!service.isChecking());
}

// The head is lower-cased first, so header name case does not matter.
void TestAppUpdateService::checkSendsOneGetWithTheSchemaHeaders()
{
    SchemaServer server;
    server.response = SchemaServer::Response{200, "{}", std::nullopt};
    AppUpdateService service;
    std::optional<AppUpdateOffer> answer;
    QVERIFY(runCheck(service, server, answer));

    QCOMPARE(server.requests.size(), 1);
    const QByteArray head = server.requests.first().toLower();
    QVERIFY2(head.startsWith("get /schema.json http/1.1\r\n"), head.constData());
    QVERIFY2(head.contains("\r\naccept: application/json"), head.constData());
    QVERIFY2(head.contains("\r\ncache-control: no-cache"), head.constData());
}

// The debug line must hold exactly the first 2048 of 10,000 bytes plus an ellipsis; ignoreMessage
// fails the test if that line never appears.
void TestAppUpdateService::checkLogsAtMost2KBOfTheBody()
{
    SchemaServer server;
    server.response = SchemaServer::Response{200, QByteArray(10000, 'x'), std::nullopt};
    AppUpdateService service;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Update schema status 200, body: x{2048}…$")));
    std::optional<AppUpdateOffer> answer;
    QVERIFY(runCheck(service, server, answer));
    QCOMPARE(answer, kNoOffer);
}

// Each body would offer 9.9.9 to running 1.0.0 if read, so no offer shows it was refused.
void TestAppUpdateService::checkRefusesAHostileBody_data()
{
    QTest::addColumn<QByteArray>("body");
    const QByteArray schema = schemaFor(R"({"name":"linux","url":"https://example.com/d"})");
    // Trailing spaces are valid JSON, so only the size limit can refuse this body.
    QTest::newRow("a schema padded beyond 64 KiB") << schema + QByteArray(AppUpdateService::kMaxSchemaBytes, ' ');
    // Dropping the schema's opening brace splices the notes array in ahead of its members; 200,000
    // bracket bytes also put the body over the size limit.
    QTest::newRow("a member nested 100,000 levels deep")
        << R"({"notes":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + "," + schema.mid(1);
    // Within the size limit, but nested deeper than any schema needs: refused whole, before
    // anything walks it.
    QTest::newRow("a schema with a member nested 20,000 levels deep")
        << schema.chopped(1) + R"(,"notes":)" + QByteArray(20000, '[') + QByteArray(20000, ']') + "}";
}

void TestAppUpdateService::checkRefusesAHostileBody()
{
    QFETCH(QByteArray, body);
    m_platform.packageInfo().versionText = QStringLiteral("1.0.0");
    SchemaServer server;
    server.response = SchemaServer::Response{200, body, std::nullopt};
    AppUpdateService service;
    // The placeholder proves the signal replaced it.
    std::optional<AppUpdateOffer> answer = offer("unanswered", "");
    QVERIFY(runCheck(service, server, answer));
    QCOMPARE(answer, kNoOffer);
}

// The version runs from 9.0.1 up to .499, far past 64 characters. The offer must carry it whole,
// but log lines other than the body line may show only 64 characters.
void TestAppUpdateService::checkLogsAtMost64CharactersOfTheVersion()
{
    QString version = QStringLiteral("9");
    for (int i = 0; i < 500; ++i)
        version += QStringLiteral(".%1").arg(i);
    m_platform.packageInfo().versionText = QStringLiteral("1.0.0");
    SchemaServer server;
    server.response = SchemaServer::Response{
        200, schemaFor(R"({"name":"linux","url":"https://example.com/d"})", version.toUtf8().constData()),
        std::nullopt};
    AppUpdateService service;
    std::optional<AppUpdateOffer> answer;
    QStringList lines;
    {
        const LogCapture capture;
        QVERIFY(runCheck(service, server, answer));
        lines = capture.lines();
    }

    QCOMPARE(answer, offer(version.toUtf8().constData(), "https://example.com/d"));
    QStringList namingTheVersion;
    for (const QString& line : std::as_const(lines)) {
        // The body line has a limit of its own.
        if (!line.startsWith(QLatin1String("Update schema status ")) && line.contains(version.left(64)))
            namingTheVersion << line;
    }
    // At least one line must name the first 64 characters, so an unlogged version cannot pass;
    // none may hold 65.
    QVERIFY2(!namingTheVersion.isEmpty(), qPrintable(lines.join(u'\n')));
    for (const QString& line : std::as_const(namingTheVersion))
        QVERIFY2(!line.contains(version.left(65)), qPrintable(line));
}

// Two ways to leave a request hanging: no answer at all, or silence partway through the body.
void TestAppUpdateService::checkGivesUpAtTheDeadline_data()
{
    QTest::addColumn<std::optional<SchemaServer::Response>>("response");
    QTest::newRow("host never answers") << std::optional<SchemaServer::Response>();
    // Headers and part of the body arrive, then the host falls silent.
    QTest::newRow("host stalls mid-body") << std::optional<SchemaServer::Response>(
        SchemaServer::Response{200, schemaFor(R"({"name":"linux","url":"https://example.com/d"})"), 10});
}

void TestAppUpdateService::checkGivesUpAtTheDeadline()
{
    QFETCH(std::optional<SchemaServer::Response>, response);
    SchemaServer server;
    server.response = response;
    AppUpdateService service;
    // The answer may not come before 250 ms, allowing 50 ms of timer slack; one recorded request
    // shows no retry.
    service.setDeadline(300ms);

    QElapsedTimer elapsed;
    elapsed.start();
    std::optional<AppUpdateOffer> answer = offer("unanswered", "");
    QVERIFY(runCheck(service, server, answer));
    QCOMPARE(answer, kNoOffer);
    QVERIFY2(elapsed.elapsed() >= 250, "answered before the deadline");
    QCOMPARE(server.requests.size(), 1);
}

// The server takes the request and never answers it; the service must still send one request and
// emit one answer, with no offer.
void TestAppUpdateService::aCloseBeforeTheAnswerSendsTheCheckOnce()
{
    UserServer server;
    server.answers = {
        {200, schemaFor(R"({"name":"linux","url":"https://example.com/d"})"), UserServer::Delivery::Unanswered}};
    AppUpdateService service;
    service.setSchemaUrl(QUrl(server.baseUrl() + QStringLiteral("/schema.json")));
    QSignalSpy spy(&service, &AppUpdateService::checked);

    service.check();

    QVERIFY(spy.wait(5000));
    // A second signal or a resent request arriving in these 100 ms would be counted.
    QTest::qWait(100);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.front().at(0).value<std::optional<AppUpdateOffer>>(), kNoOffer);
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests.front().path, QByteArray("/schema.json"));
}

// With the variable set, check answers no offer without contacting a server that would offer
// 9.9.9.
void TestAppUpdateService::testModeSkipsTheRequest()
{
    qputenv("QUILLBOX_TEST_MODE", "true");
    SchemaServer server;
    server.response =
        SchemaServer::Response{200, schemaFor(R"({"name":"linux","url":"https://example.com/d"})"), std::nullopt};
    AppUpdateService service;
    std::optional<AppUpdateOffer> answer = offer("unanswered", "");
    QVERIFY(runCheck(service, server, answer));
    QCOMPARE(answer, kNoOffer);
    QTest::qWait(50);
    QVERIFY(server.requests.isEmpty());
}

// No response is set, so the request stays open while the service is destroyed; no checked signal
// may follow.
void TestAppUpdateService::destroyingTheServiceMidRequestAnswersNothing()
{
    SchemaServer server;
    auto service = std::make_unique<AppUpdateService>();
    service->setSchemaUrl(server.schemaUrl());
    bool answered = false;
    connect(service.get(), &AppUpdateService::checked, this, [&answered] { answered = true; });
    service->check();
    // Waits until the server has the request, so the reset below happens mid-request.
    QTRY_COMPARE(server.requests.size(), 1);

    service.reset();
    QTest::qWait(50);
    QVERIFY(!answered);
}

} // namespace test_app_update_service

QUILLBOX_TEST_MAIN(test_app_update_service::TestAppUpdateService)
#include "test_app_update_service.moc"
