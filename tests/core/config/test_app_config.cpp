#include "build_settings.h"
#include "core/config/app_config.h"
#include "log_capture.h"
#include "test_program.h"

#include <QtTest>

namespace test_app_config {

namespace {

QProcessEnvironment environmentOf(const QStringList& assignments)
{
    QProcessEnvironment environment;
    for (const QString& assignment : assignments) {
        const qsizetype separator = assignment.indexOf(u'=');
        environment.insert(assignment.left(separator), assignment.mid(separator + 1));
    }
    return environment;
}

} // namespace

class TestAppConfig : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: nothing has initialized the configuration yet.
    void firstReadInitializesFromEnvironment()
    {
        qunsetenv("FEATURE");
        qputenv("SERVER_BASE_URL", "http://from-environment");

        QCOMPARE(AppConfig::feature(), QStringLiteral("single"));
        QCOMPARE(AppConfig::serverBaseUrl(), QStringLiteral("http://from-environment"));
        qunsetenv("SERVER_BASE_URL");
    }

    void readsArgumentsBeforeEnvironment_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("serverBaseUrl");
        QTest::addColumn<QString>("googleClientId");
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QByteArray>("appSecret");

        const QString buildServer = QString::fromUtf8(BuildSettings::kServerBaseUrl);
        const QString buildClientId = QString::fromUtf8(BuildSettings::kGoogleClientId);

        QTest::newRow("argument wins over SERVER_BASE_URL")
            << QStringList{QStringLiteral("--verbose"), QStringLiteral("--server-url=http://arg:1")}
            << QStringList{QStringLiteral("SERVER_BASE_URL=http://env:2"), QStringLiteral("GOOGLE_CLIENT_ID=gid"),
                           QStringLiteral("FEATURE=team"), QStringLiteral("APP_SECRET=s3cr3t")}
            << QStringLiteral("http://arg:1") << QStringLiteral("gid") << QStringLiteral("team")
            << QByteArray("s3cr3t");
        QTest::newRow("first of two server arguments wins, empty kept")
            << QStringList{QStringLiteral("--server-url="), QStringLiteral("--server-url=http://second")}
            << QStringList{QStringLiteral("SERVER_BASE_URL=http://env")} << QString() << buildClientId
            << QStringLiteral("single") << QByteArray();
        QTest::newRow("argument text is not trimmed")
            << QStringList{QStringLiteral("--server-url= http://x ")} << QStringList() << QStringLiteral(" http://x ")
            << buildClientId << QStringLiteral("single") << QByteArray();
        QTest::newRow("environment without argument")
            << QStringList{QStringLiteral("--other=1")} << QStringList{QStringLiteral("SERVER_BASE_URL=http://env")}
            << QStringLiteral("http://env") << buildClientId << QStringLiteral("single") << QByteArray();
        QTest::newRow("nothing set gives build defaults and no app secret")
            << QStringList() << QStringList() << buildServer << buildClientId << QStringLiteral("single")
            << QByteArray();
        QTest::newRow("empty variables give empty texts, FEATURE empty is the account edition")
            << QStringList()
            << QStringList{QStringLiteral("SERVER_BASE_URL="), QStringLiteral("GOOGLE_CLIENT_ID="),
                           QStringLiteral("FEATURE="), QStringLiteral("APP_SECRET=")}
            << QString() << QString() << QString() << QByteArray();
        QTest::newRow("app secret as its UTF-8 bytes")
            << QStringList() << QStringList{QStringLiteral("APP_SECRET=s\u00e9cr\u00e8t")} << buildServer
            << buildClientId << QStringLiteral("single")
            << QByteArray("s\xc3\xa9"
                          "cr\xc3\xa8"
                          "t");
    }

    void readsArgumentsBeforeEnvironment()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, environment);

        AppConfig::initialize(args, environmentOf(environment));

        QTEST(AppConfig::serverBaseUrl(), "serverBaseUrl");
        QTEST(AppConfig::googleClientId(), "googleClientId");
        QTEST(AppConfig::feature(), "feature");
        QTEST(AppConfig::appSecret().view().toByteArray(), "appSecret");
    }

    void sentryDsn_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("isSet");
        QTest::addColumn<QString>("dsn");

        const QString buildDsn = QString::fromUtf8(BuildSettings::kSentryDsn);
        QTest::newRow("absent gives the build's DSN") << QStringList() << !buildDsn.trimmed().isEmpty() << buildDsn;
        QTest::newRow("blanks leave it unset") << QStringList{QStringLiteral("SENTRY_DSN=   ")} << false << QString();
        QTest::newRow("value is trimmed") << QStringList{QStringLiteral("SENTRY_DSN= https://k@e.test/1 ")} << true
                                          << QStringLiteral("https://k@e.test/1");
        QTest::newRow("byte-order mark is trimmed")
            << QStringList{QStringLiteral("SENTRY_DSN=\uFEFFhttps://k@e.test/1")} << true
            << QStringLiteral("https://k@e.test/1");
        QTest::newRow("a byte-order mark alone leaves it unset")
            << QStringList{QStringLiteral("SENTRY_DSN=\uFEFF")} << false << QString();
    }

    void sentryDsn()
    {
        QFETCH(QStringList, environment);
        QFETCH(bool, isSet);

        AppConfig::initialize({}, environmentOf(environment));

        QCOMPARE(AppConfig::sentryDsn().has_value(), isSet);
        if (isSet)
            QTEST(*AppConfig::sentryDsn(), "dsn");
    }

    void setSentryDsnTreatsBlankAsUnset()
    {
        AppConfig::setSentryDsn(QStringLiteral(" dsn "));
        QCOMPARE(AppConfig::sentryDsn(), std::optional<QString>(QStringLiteral("dsn")));
        AppConfig::setSentryDsn(QStringLiteral("\t \n"));
        QVERIFY(!AppConfig::sentryDsn().has_value());
    }

    void logNeverShowsSecretsOrCredentials_data()
    {
        QTest::addColumn<QString>("serverUrl");
        QTest::addColumn<QString>("loggedUrl");

        QTest::newRow("plain") << QStringLiteral("https://api.test:8888/v1")
                               << QStringLiteral("https://api.test:8888/v1");
        QTest::newRow("user and password")
            << QStringLiteral("https://alice:pa55@api.test/v1?x=@") << QStringLiteral("https://api.test/v1?x=@");
        QTest::newRow("no scheme") << QStringLiteral("alice:pa55@api.test:8888") << QStringLiteral("api.test:8888");
        QTest::newRow("at sign only in path")
            << QStringLiteral("http://api.test/@me") << QStringLiteral("http://api.test/@me");
        QTest::newRow("empty") << QString() << QString();
    }

    void logNeverShowsSecretsOrCredentials()
    {
        QFETCH(QString, serverUrl);
        QFETCH(QString, loggedUrl);

        const auto restoreRules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        QLoggingCategory::setFilterRules(QStringLiteral("quillbox.config.debug=true"));
        LogCapture capture;
        AppConfig::initialize({QStringLiteral("--server-url=") + serverUrl},
                              environmentOf({QStringLiteral("APP_SECRET=Zq7SecretValue"),
                                             QStringLiteral("SENTRY_DSN=https://dsnkey@sentry.test/9")}));

        const QStringList expected{
            QStringLiteral("[AppConfig] SERVER_BASE_URL: ") + loggedUrl,
            QStringLiteral("[AppConfig] PLATFORM: LINUX"),
            QStringLiteral("[AppConfig] GOOGLE_CLIENT_ID: ") + QString::fromUtf8(BuildSettings::kGoogleClientId),
            QStringLiteral("[AppConfig] FEATURE: single"),
            QStringLiteral("[AppConfig] APP_SECRET: ***"),
            QStringLiteral("[AppConfig] SENTRY_DSN: set"),
        };
        QCOMPARE(capture.lines(), expected);
        QCOMPARE(AppConfig::serverBaseUrl(), serverUrl);
    }

    // The lines are diagnostics: a user starting the app from a terminal sees none of them.
    void logStaysQuietUnlessItsCategoryIsOn()
    {
        LogCapture capture;
        AppConfig::initialize({}, environmentOf({QStringLiteral("FEATURE=team")}));
        QCOMPARE(capture.lines(), QStringList());
    }
};

} // namespace test_app_config

QUILLBOX_TEST_GUILESS_MAIN(test_app_config::TestAppConfig)
#include "test_app_config.moc"
