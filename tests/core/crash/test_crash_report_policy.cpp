#include "core/crash/crash_report_policy.h"
#include "core/crash/crash_report_service.h"

#include <QTest>

class TestCrashReportPolicy : public QObject
{
    Q_OBJECT

private slots:
    void redaction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("redacted");

        const QString secret = QStringLiteral("[redacted-secret]");
        QTest::newRow("ordinary text") << QStringLiteral("Could not open the vault file (error 13)")
                                       << QStringLiteral("Could not open the vault file (error 13)");
        QTest::newRow("listed word without a value") << QStringLiteral("The token was rejected; key rotation pending")
                                                     << QStringLiteral("The token was rejected; key rotation pending");
        QTest::newRow("word starting with a listed word")
            << QStringLiteral("Keyboard: US layout") << QStringLiteral("Keyboard: US layout");
        QTest::newRow("word ending with a listed word")
            << QStringLiteral("monkey=banana, hotkey: ctrl") << QStringLiteral("monkey=banana, hotkey: ctrl");
        QTest::newRow("listed word inside a camelCase word")
            << QStringLiteral("hotkeyPressed: ctrl") << QStringLiteral("hotkeyPressed: ctrl");
        QTest::newRow("equals without spaces") << QStringLiteral("login password=hunter2 rejected")
                                               << QStringLiteral("login ") + secret + QStringLiteral(" rejected");
        QTest::newRow("colon with spaces")
            << QStringLiteral("Token : abc123, retry") << secret + QStringLiteral(" retry");
        QTest::newRow("is between word and value")
            << QStringLiteral("the secret is swordfish.") << QStringLiteral("the ") + secret;
        QTest::newRow("passcode") << QStringLiteral("passcode is 123456 (3 tries left)")
                                  << secret + QStringLiteral(" (3 tries left)");
        QTest::newRow("api key spellings")
            << QStringLiteral("api-key=a1 API_KEY: b2 apikey is c3") << secret + u' ' + secret + u' ' + secret;
        QTest::newRow("snake_case name") << QStringLiteral("stored app_lock_password=123456 in keyring")
                                         << QStringLiteral("stored ") + secret + QStringLiteral(" in keyring");
        QTest::newRow("upper snake_case name") << QStringLiteral("DB_PASSWORD=x1") << secret;
        QTest::newRow("camelCase name") << QStringLiteral("userSecret=abc def") << secret + QStringLiteral(" def");
        QTest::newRow("JSON key with a spaced value")
            << QStringLiteral("{\"password\": \"two words\", \"user\": \"ada\"}")
            << QStringLiteral("{") + secret + QStringLiteral(", \"user\": \"ada\"}");
        QTest::newRow("JSON camelCase key") << QStringLiteral("{\"accessToken\":\"eyJhbGci.x\\\"y.z\",\"ok\":1}")
                                            << QStringLiteral("{") + secret + QStringLiteral(",\"ok\":1}");
        QTest::newRow("authorization scheme and credentials")
            << QStringLiteral("header Authorization: Bearer abc.def.ghi sent")
            << QStringLiteral("header ") + secret + QStringLiteral(" sent");
        QTest::newRow("one-time code") << QStringLiteral("otp: 123456") << secret;
        QTest::newRow("e-mail address") << QStringLiteral("sent to ada.l+x@example.co.uk today")
                                        << QStringLiteral("sent to [redacted-email] today");
        QTest::newRow("listed word before an address") << QStringLiteral("credential: ada@example.com") << secret;
    }

    void redaction()
    {
        QFETCH(QString, text);
        QFETCH(QString, redacted);

        QCOMPARE(CrashReportPolicy::redact(text), redacted);
    }

    void enablesOnlyWithSwitchAndDsn_data()
    {
        QTest::addColumn<bool>("analyticsEnabled");
        QTest::addColumn<std::optional<QString>>("dsn");
        QTest::addColumn<bool>("enabled");

        const std::optional<QString> dsn = QStringLiteral("https://key@example.com/1");
        QTest::newRow("switch on, DSN set") << true << dsn << true;
        QTest::newRow("switch off") << false << dsn << false;
        QTest::newRow("no DSN") << true << std::optional<QString>() << false;
        QTest::newRow("blank DSN") << true << std::optional<QString>(QStringLiteral(" \t ")) << false;
    }

    void enablesOnlyWithSwitchAndDsn()
    {
        QFETCH(bool, analyticsEnabled);
        QFETCH(std::optional<QString>, dsn);
        QFETCH(bool, enabled);

        QCOMPARE(CrashReportPolicy::shouldEnable(analyticsEnabled, dsn), enabled);
    }

    void scrubbingCleansEveryTextAndKeepsStacks()
    {
        const ErrorTrackingStackFrame frame{.function = QStringLiteral("VaultPage::save()"),
                                            .module = QStringLiteral("libquillbox-app.so"),
                                            .instructionAddress = 0x1234};
        ErrorTrackingEvent event;
        event.message = QStringLiteral("fatal: token=abc");
        event.exceptions = {{.type = QStringLiteral("std::runtime_error"),
                             .value = QStringLiteral("no vault for ada@example.com, key: k1"),
                             .mechanism = QStringLiteral("captured"),
                             .frames = {frame}}};
        event.tags = {{QStringLiteral("note"), QStringLiteral("secret=s1")}};

        const ErrorTrackingEvent scrubbed = CrashReportService::scrubEvent(event);

        QCOMPARE(scrubbed.message, std::optional<QString>(QStringLiteral("fatal: [redacted-secret]")));
        QCOMPARE(scrubbed.exceptions.at(0).value, QStringLiteral("no vault for [redacted-email], [redacted-secret]"));
        QCOMPARE(scrubbed.exceptions.at(0).type, QStringLiteral("std::runtime_error"));
        QCOMPARE(scrubbed.exceptions.at(0).frames, std::vector<ErrorTrackingStackFrame>{frame});
        QCOMPARE(scrubbed.tags.at(0).second, QStringLiteral("[redacted-secret]"));
        QVERIFY(!CrashReportPolicy::beforeSend(false, event));
        QCOMPARE(CrashReportPolicy::beforeSend(true, event), std::optional<ErrorTrackingEvent>(scrubbed));
    }
};

QTEST_GUILESS_MAIN(TestCrashReportPolicy)
#include "test_crash_report_policy.moc"
