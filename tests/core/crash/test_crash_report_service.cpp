#include "core/account/account.h"
#include "core/config/app_config.h"
#include "core/crash/crash_report_service.h"
#include "core/crash/http_error_tracking_transport.h"
#include "core/settings/settings_vo.h"
#include "platform/error_tracking_transport.h"
#include "platform/platform.h"
#include "platform_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/resource.h>

using Json = nlohmann::ordered_json;

namespace {

const QString kAnonymousKey = QStringLiteral("settings_vo_anonymous");
const QString kMigrationFlag = QStringLiteral("analytics_default_on_migrated_v1");
const QString kChildMode = QStringLiteral("QUILLBOX_CRASH_CHILD");
const QString kChildOutbox = QStringLiteral("QUILLBOX_CRASH_OUTBOX");
const QString kChildConsent = QStringLiteral("QUILLBOX_CRASH_CONSENT");

// A minimal HTTP endpoint on 127.0.0.1 that answers every request with 200 and keeps it.
class LoopbackRecorder : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    LoopbackRecorder()
    {
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("loopback recorder cannot listen");
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    const QList<Request>& requests() const { return m_requests; }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.at(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype index = 1; index < lines.size(); ++index) {
            const qsizetype colon = lines.at(index).indexOf(':');
            request.headers.insert(lines.at(index).left(colon).trimmed().toLower(),
                                   lines.at(index).mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        m_buffers.remove(socket);
        m_requests.append(request);
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Request> m_requests;
};

// The real network transport, counted: a request that was never made cannot be seen on the wire.
class CountingTransport : public ErrorTrackingTransport
{
public:
    explicit CountingTransport(QList<QByteArray>& envelopes) : m_envelopes(envelopes) {}

    void send(const QUrl& endpoint, const QByteArray& authHeader, const QByteArray& envelope,
              AsyncReply<bool> delivered) override
    {
        m_envelopes.append(envelope);
        m_network.send(endpoint, authHeader, envelope, std::move(delivered));
    }

private:
    QList<QByteArray>& m_envelopes;
    HttpErrorTrackingTransport m_network;
};

struct CrashFixture
{
    QList<QByteArray> envelopes;
    PlatformFixture platform;
    LoopbackRecorder recorder;

    CrashFixture()
    {
        Platform::setErrorTrackingTransport(std::make_unique<CountingTransport>(envelopes));
        AppConfig::setSentryDsn(dsnWithPath(QStringLiteral("/tracking")));
    }

    QString dsnWithPath(const QString& path) const
    {
        return QStringLiteral("http://publickey@127.0.0.1:%1%2/42").arg(port()).arg(path);
    }
    QString port() const { return QString::number(recorder.port()); }
};

QString settingsWithAnalytics(bool analyticsEnabled)
{
    const SettingsVO defaults = SettingsVO::defaults();
    return defaults.copyWith({.privacy = defaults.privacy().copyWith({.analyticsEnabled = analyticsEnabled})})
        .toJsonText();
}

void storeAnalytics(bool analyticsEnabled)
{
    Platform::keyValueStore().setString(kAnonymousKey, settingsWithAnalytics(analyticsEnabled));
}

// A JSON value as text: a string as itself, anything else in its JSON form.
QString text(const Json& value)
{
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

Json eventOf(const QByteArray& envelope)
{
    return Json::parse(envelope.split('\n').value(2).toStdString());
}

// Runs in a child process of this test: reports open, handlers installed, then a fatal error.
int runDyingChild()
{
    const rlimit noCoreFile{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreFile);
    PlatformFixture platform;
    AppConfig::setSentryDsn(QStringLiteral("http://publickey@127.0.0.1:9/42"));
    storeAnalytics(qEnvironmentVariable(qPrintable(kChildConsent)) == QLatin1String("on"));
    CrashReportService& service = CrashReportService::instance();
    service.installHandlers(qEnvironmentVariable(qPrintable(kChildOutbox)));
    service.start();
    if (qEnvironmentVariable(qPrintable(kChildMode)) == QLatin1String("qfatal"))
        qFatal("vault lost after token=abc123 for ada@example.com");
    throw std::runtime_error("vault lost after token=abc123 for ada@example.com");
}

} // namespace

class TestCrashReportService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The service's diagnostics are debug lines, off unless switched on as here.
        QLoggingCategory::setFilterRules(QStringLiteral("quillbox.crash.debug=true"));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("FEATURE"), QStringLiteral("single"));
        AppConfig::initialize({}, environment);
    }

    void consentOnSendsScrubbedEnvelope()
    {
        CrashFixture fixture;
        CrashReportService service;

        QTest::ignoreMessage(QtDebugMsg, "CrashReportService.start analyticsEnabled=true enabled=false "
                                         "initialized=false dsnSet=true");
        service.start();
        service.captureException(std::runtime_error("sync failed for ada@example.com with password=hunter2"));

        QTRY_COMPARE(fixture.recorder.requests().size(), 1);
        const LoopbackRecorder::Request& request = fixture.recorder.requests().at(0);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/tracking/api/42/envelope/"));
        QCOMPARE(request.headers.value("x-sentry-auth"),
                 QByteArray("Sentry sentry_version=7, sentry_client=quillbox/1.2.3, sentry_key=publickey"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-sentry-envelope"));
        QVERIFY(!request.body.contains("hunter2"));
        QVERIFY(!request.body.contains("ada@"));

        const QList<QByteArray> lines = request.body.split('\n');
        const Json header = Json::parse(lines.at(0).toStdString());
        const Json event = eventOf(request.body);
        QCOMPARE(text(header.at("dsn")), fixture.dsnWithPath(QStringLiteral("/tracking")));
        QCOMPARE(text(header.at("event_id")), text(event.at("event_id")));
        QCOMPARE(text(Json::parse(lines.at(1).toStdString()).at("length")), QString::number(lines.at(2).size()));
        QCOMPARE(text(event.at("platform")), QStringLiteral("native"));
        QCOMPARE(text(event.at("release")), QStringLiteral("quillbox@1.2.3+45"));
        QCOMPARE(text(event.at("dist")), QStringLiteral("45"));
        QCOMPARE(text(event.at("environment")), QStringLiteral("single"));
        const Json& exception = event.at("exception").at("values").at(0);
        QCOMPARE(text(exception.at("type")), QStringLiteral("std::runtime_error"));
        QCOMPARE(text(exception.at("value")),
                 QStringLiteral("sync failed for [redacted-email] with [redacted-secret]"));
        QVERIFY(!exception.at("stacktrace").at("frames").empty());
        for (const char* absent : {"user", "request", "extra", "breadcrumbs", "server_name", "contexts"})
            QVERIFY2(!event.contains(absent), absent);
    }

    void releaseFollowsPackageInfo_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("release");
        QTest::addColumn<bool>("hasDist");

        QTest::newRow("version and build")
            << QStringLiteral("2.0.1") << QStringLiteral("17") << QStringLiteral("quillbox@2.0.1+17") << true;
        QTest::newRow("no version") << QString() << QStringLiteral("17") << QStringLiteral("quillbox") << false;
        QTest::newRow("no build number") << QStringLiteral("2.0.1") << QString() << QStringLiteral("quillbox@2.0.1")
                                         << false;
    }

    void releaseFollowsPackageInfo()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, release);
        QFETCH(bool, hasDist);
        CrashFixture fixture;
        fixture.platform.packageInfo().versionText = version;
        fixture.platform.packageInfo().build = build;
        CrashReportService service;

        service.start();
        service.captureException(std::logic_error("broken"));

        QCOMPARE(fixture.envelopes.size(), 1);
        const Json event = eventOf(fixture.envelopes.at(0));
        QCOMPARE(text(event.at("release")), release);
        QCOMPARE(event.contains("dist"), hasDist);
    }

    void noRequestWhileReportsAreOff_data()
    {
        QTest::addColumn<bool>("analyticsEnabled");
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<bool>("initialized");

        QTest::newRow("setting off") << false << QStringLiteral("http://key@127.0.0.1:9/1") << false;
        QTest::newRow("DSN unset") << true << QString() << false;
        QTest::newRow("DSN blank") << true << QStringLiteral("  ") << false;
        QTest::newRow("DSN without a key") << true << QStringLiteral("http://127.0.0.1:9/1") << false;
        QTest::newRow("DSN not a URL") << true << QStringLiteral("localhost sentry") << false;
    }

    void noRequestWhileReportsAreOff()
    {
        QFETCH(bool, analyticsEnabled);
        QFETCH(QString, dsn);
        QFETCH(bool, initialized);
        CrashFixture fixture;
        AppConfig::setSentryDsn(dsn);
        storeAnalytics(analyticsEnabled);
        CrashReportService service;

        service.start();
        service.captureException(std::runtime_error("boom"));

        QVERIFY(!service.isEnabled());
        QCOMPARE(service.isInitialized(), initialized);
        QCOMPARE(fixture.envelopes.size(), 0);
    }

    void switchingOffDropsEventsAndOnAgainReusesTheClient()
    {
        CrashFixture fixture;
        CrashReportService service;
        service.start();

        storeAnalytics(false);
        QTest::ignoreMessage(QtDebugMsg, "CrashReportService.setEnabled requested=false wasEnabled=true "
                                         "initialized=true");
        QTest::ignoreMessage(QtDebugMsg, "CrashReportService crash reports closed enabled=false initialized=true");
        service.setEnabled(false);
        service.captureException(std::runtime_error("while off"));
        QCOMPARE(fixture.envelopes.size(), 0);
        QVERIFY(service.isInitialized());

        storeAnalytics(true);
        QTest::ignoreMessage(QtDebugMsg, "CrashReportService crash reports open again enabled=true initialized=true");
        service.setEnabled(true);
        service.captureException(std::runtime_error("while on"));

        QTRY_COMPARE(fixture.recorder.requests().size(), 1);
        QVERIFY(fixture.recorder.requests().at(0).body.contains("while on"));
    }

    void settingSwitchedOnWithoutDsnStaysOff()
    {
        CrashFixture fixture;
        AppConfig::setSentryDsn(QString());
        CrashReportService service;

        service.setEnabled(true);
        service.captureException(std::runtime_error("boom"));

        QVERIFY(!service.isInitialized());
        QCOMPARE(fixture.envelopes.size(), 0);
    }

    void migrationSwitchesAnalyticsOnOnce_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<std::optional<QString>>("expected");

        const SettingsVO defaults = SettingsVO::defaults();
        const SettingsVO autoLockOff =
            defaults.copyWith({.security = defaults.security().copyWith({.autoLock = false})});
        const QString autoLockOffAnalyticsOff =
            autoLockOff.copyWith({.privacy = defaults.privacy().copyWith({.analyticsEnabled = false})}).toJsonText();
        const QString notJson = QStringLiteral("{\"privacy\": ");
        const QString wrongType = QStringLiteral(R"({"privacy":{"analyticsEnabled":"false"}})");
        const QString alreadyOn = QStringLiteral(R"({"privacy":{"analyticsEnabled":true}})");

        QTest::newRow("absent document") << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("analytics off, other settings kept")
            << std::optional<QString>(autoLockOffAnalyticsOff) << std::optional<QString>(autoLockOff.toJsonText());
        QTest::newRow("analytics on, left as written")
            << std::optional<QString>(alreadyOn) << std::optional<QString>(alreadyOn);
        QTest::newRow("not JSON, left byte for byte")
            << std::optional<QString>(notJson) << std::optional<QString>(notJson);
        QTest::newRow("wrong type, left byte for byte")
            << std::optional<QString>(wrongType) << std::optional<QString>(wrongType);
    }

    void migrationSwitchesAnalyticsOnOnce()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(std::optional<QString>, expected);
        PlatformFixture platform;
        if (stored)
            platform.keyValueStore().setString(kAnonymousKey, *stored);

        CrashReportService::migrateLegacyDefaultOn();

        QCOMPARE(platform.keyValueStore().string(kAnonymousKey), expected);
        QCOMPARE(platform.keyValueStore().boolean(kMigrationFlag), std::optional<bool>(true));

        // A later switch-off by the user holds: the migration never runs again.
        platform.keyValueStore().setString(kAnonymousKey, settingsWithAnalytics(false));
        CrashReportService::migrateLegacyDefaultOn();
        QCOMPARE(platform.keyValueStore().string(kAnonymousKey), settingsWithAnalytics(false));
    }

    void migrationReachesTheStoredAccountLoggedInOrNot()
    {
        PlatformFixture platform;
        Account::save(Account{.userId = QStringLiteral("u7"),
                              .email = QStringLiteral("ada@example.com"),
                              .accessToken = QStringLiteral("access"),
                              .expiredAt = 0});
        platform.keyValueStore().setString(QStringLiteral("settings_vo_u7"), settingsWithAnalytics(false));
        platform.keyValueStore().setString(kAnonymousKey, settingsWithAnalytics(false));

        CrashReportService::migrateLegacyDefaultOn();

        QCOMPARE(platform.keyValueStore().string(QStringLiteral("settings_vo_u7")), settingsWithAnalytics(true));
        QCOMPARE(platform.keyValueStore().string(kAnonymousKey), settingsWithAnalytics(true));
    }

    void failedMigrationRunsAgainAtNextStart()
    {
        PlatformFixture platform;
        storeAnalytics(false);
        platform.keyValueStore().setFailingWrites(true);

        CrashReportService::migrateLegacyDefaultOn();

        platform.keyValueStore().setFailingWrites(false);
        QCOMPARE(platform.keyValueStore().boolean(kMigrationFlag), std::optional<bool>());
        CrashReportService::migrateLegacyDefaultOn();
        QCOMPARE(platform.keyValueStore().string(kAnonymousKey), settingsWithAnalytics(true));
        QCOMPARE(platform.keyValueStore().boolean(kMigrationFlag), std::optional<bool>(true));
    }

    void unreadableStoreCountsAsOnButNeverFailsOutward()
    {
        CrashFixture fixture;
        fixture.platform.keyValueStore().setFailingReads(true);
        CrashReportService service;

        CrashReportService::migrateLegacyDefaultOn();
        service.start();

        QVERIFY(service.isEnabled());
    }

    void fatalErrorIsStoredAndSentAtNextStart_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("consent");
        QTest::addColumn<QString>("mechanism");

        QTest::newRow("uncaught exception")
            << QStringLiteral("terminate") << QStringLiteral("on") << QStringLiteral("std::terminate");
        QTest::newRow("fatal Qt message")
            << QStringLiteral("qfatal") << QStringLiteral("on") << QStringLiteral("qFatal");
        QTest::newRow("uncaught exception without consent")
            << QStringLiteral("terminate") << QStringLiteral("off") << QString();
    }

    void fatalErrorIsStoredAndSentAtNextStart()
    {
        QFETCH(QString, mode);
        QFETCH(QString, consent);
        QFETCH(QString, mechanism);
        QTemporaryDir outbox;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildMode, mode);
        environment.insert(kChildConsent, consent);
        environment.insert(kChildOutbox, outbox.path());
        child.setProcessEnvironment(environment);

        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QStringList stored = QDir(outbox.path()).entryList(QDir::Files);
        QCOMPARE(stored.size(), mechanism.isEmpty() ? 0 : 1);
        if (mechanism.isEmpty())
            return;
        const QFileDevice::Permissions permissions =
            QFileInfo(QDir(outbox.path()).filePath(stored.at(0))).permissions();
        QCOMPARE(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

        CrashFixture fixture;
        CrashReportService service;
        service.installHandlers(outbox.path());
        service.start();

        QTRY_COMPARE(fixture.recorder.requests().size(), 1);
        QVERIFY(QDir(outbox.path()).isEmpty());
        const Json event = eventOf(fixture.recorder.requests().at(0).body);
        QCOMPARE(text(event.at("level")), QStringLiteral("fatal"));
        const Json& exception = event.at("exception").at("values").at(0);
        QCOMPARE(text(exception.at("mechanism").at("type")), mechanism);
        QCOMPARE(text(exception.at("value")),
                 QStringLiteral("vault lost after [redacted-secret] for [redacted-email]"));
        QVERIFY(!exception.at("stacktrace").at("frames").empty());
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(qPrintable(kChildMode)))
        return runDyingChild();
    TestCrashReportService test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_crash_report_service.moc"
