#include "core/crash/crash_report_policy.h"
#include "core/crash/crash_report_service.h"
#include "test_program.h"

#include <QTest>

namespace test_crash_report_policy {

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
        QTest::newRow("token scheme") << QStringLiteral("Authorization: Token 9944b09199c62bcf9418ad846dd0e4bbdfc6ee4b")
                                      << secret;
        QTest::newRow("digest credentials with quoted blanks")
            << QStringLiteral("sent Authorization: Digest username=\"ada\", realm=\"my realm\", "
                              "nonce=\"dcd98b\", response=\"6629fae49393a05397450978507c4ef1\"\nnext line")
            << QStringLiteral("sent ") + secret + QStringLiteral("\nnext line");
        QTest::newRow("bare bearer token") << QStringLiteral("retrying with Bearer eyJhbGciOiJIUzI1NiJ9.e30.x_Y- now")
                                           << QStringLiteral("retrying with ") + secret + QStringLiteral(" now");
        QTest::newRow("quoted key with an arrow") << QStringLiteral("array('user' => 'ada', 'password' => 'two words')")
                                                  << QStringLiteral("array('user' => 'ada', ") + secret + u')';
        QTest::newRow("name going on in camelCase") << QStringLiteral("{\"passwordHash\":\"$2b$12$abc\",\"id\":7}")
                                                    << QStringLiteral("{") + secret + QStringLiteral(",\"id\":7}");
        QTest::newRow("name going on in snake_case")
            << QStringLiteral("PASSWORD_HASH=$2b$12$abc ok") << secret + QStringLiteral(" ok");
        QTest::newRow("short names") << QStringLiteral("mysql pwd=hunter2 pass=letmein passphrase=open sesame")
                                     << QStringLiteral("mysql ") + secret + u' ' + secret + u' ' + secret;
        QTest::newRow("listed word after a digit") << QStringLiteral("imported 1password=hunter2 done")
                                                   << QStringLiteral("imported ") + secret + QStringLiteral(" done");
        QTest::newRow("long listed word closing a word")
            << QStringLiteral("mysql dbpassword: hunter2, host db")
            << QStringLiteral("mysql ") + secret + QStringLiteral(" host db");
        QTest::newRow("passphrase of several words")
            << QStringLiteral("passphrase=correct horse battery staple\nnext line")
            << secret + QStringLiteral("\nnext line");
        QTest::newRow("quoted passphrase")
            << QStringLiteral("passphrase: 'correct horse' was wrong") << secret + QStringLiteral(" was wrong");
        QTest::newRow("code in a callback address")
            << QStringLiteral("GET http://127.0.0.1:8080/?code=OAUTHCODE123&state=x7 failed")
            << QStringLiteral("GET http://127.0.0.1:8080/?") + secret + QStringLiteral("&state=x7 failed");
        QTest::newRow("code that is no query parameter") << QStringLiteral("exit code=3, error code: 13, barcode=EAN")
                                                         << QStringLiteral("exit code=3, error code: 13, barcode=EAN");
        QTest::newRow("bare key in base64")
            << QStringLiteral("read BwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyAhIiMkJSY= from the store")
            << QStringLiteral("read ") + secret + QStringLiteral(" from the store");
        QTest::newRow("longer base64 run")
            << QStringLiteral(
                   "digest xHe9gok3W5ynxMNAL4Vnu/ZhrmbQe812y4VUlCepbqOQgCcncaZroRsu0LcSlJ0ihqQ669fe0dE49kif8541qA==")
            << QStringLiteral(
                   "digest xHe9gok3W5ynxMNAL4Vnu/ZhrmbQe812y4VUlCepbqOQgCcncaZroRsu0LcSlJ0ihqQ669fe0dE49kif8541qA==");
        QTest::newRow("words around a short name") << QStringLiteral("bypass: on, compass=north, passed: 3")
                                                   << QStringLiteral("bypass: on, compass=north, passed: 3");
        QTest::newRow("cookie header") << QStringLiteral("Cookie: sid=31d4d96e; theme=dark\nstatus 500")
                                       << secret + QStringLiteral("\nstatus 500");
        QTest::newRow("set-cookie header")
            << QStringLiteral("got Set-Cookie: sid=31d4d96e; Path=/; HttpOnly") << QStringLiteral("got ") + secret;
        QTest::newRow("URL-encoded token")
            << QStringLiteral("redirect to /login?next=%2Fhome%3Ftoken%3Dabc123 failed")
            << QStringLiteral("redirect to /login?next=%2Fhome%3F") + secret + QStringLiteral(" failed");
        QTest::newRow("private key block")
            << QStringLiteral("bad key -----BEGIN RSA PRIVATE KEY-----\nMIIEow IBAAKCAQEA\n"
                              "-----END RSA PRIVATE KEY----- loaded")
            << QStringLiteral("bad key ") + secret + QStringLiteral(" loaded");
        QTest::newRow("private key block cut off")
            << QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC") << secret;
        // Values long enough to exhaust a backtracking matcher, which then finds nothing at all.
        QTest::newRow("quoted value of 30,000 escapes")
            << QStringLiteral("{\"password\":\"") + QStringLiteral("\\\"").repeated(30000) + QStringLiteral("\"} kept")
            << QStringLiteral("{") + secret + QStringLiteral("} kept");
        QTest::newRow("digest of 10,000 parameters")
            << QStringLiteral("Authorization: Digest ") + QStringLiteral("p=\"v\", ").repeated(10000) +
                   QStringLiteral("response=\"6629fae4\" kept")
            << secret + QStringLiteral(" kept");
        // Without repair, one unpaired surrogate anywhere makes every pattern find nothing.
        QTest::newRow("lone surrogate") << QStringLiteral("password=hunter2 ") + QChar(0xD800) +
                                               QStringLiteral(" for ada@example.com")
                                        << secret + u' ' + QChar(QChar::ReplacementCharacter) +
                                               QStringLiteral(" for [redacted-email]");
        QTest::newRow("surrogate pair kept")
            << QStringLiteral("token=x \U0001F600 ok") << secret + QStringLiteral(" \U0001F600 ok");
        QTest::newRow("authenticator export link")
            << QStringLiteral("import otpauth-migration://offline?data=CjEKCkhlbGxvId6tvu8SDmFkYQ%3D%3D&x=1 failed")
            << QStringLiteral("import ") + secret + QStringLiteral(" failed");
        QTest::newRow("user-info password outside the e-mail pattern")
            << QStringLiteral("GET https://ada:Hk2mW9!@host/vault failed")
            << QStringLiteral("GET https://") + secret + QStringLiteral("host/vault failed");
        QTest::newRow("user-info password ending like an address")
            << QStringLiteral("via ada:pa$$word@host") << QStringLiteral("via ") + secret;
        QTest::newRow("verification code member")
            << QStringLiteral(R"({"email":"ada@example.com","verifyCode":"482913"})")
            << QStringLiteral(R"({"email":"[redacted-email]",)") + secret + u'}';
        QTest::newRow("code member of the provider login") << QStringLiteral(R"({"code":"4/0AX4XfWh","platform":2})")
                                                           << u'{' + secret + QStringLiteral(R"(,"platform":2})");
        QTest::newRow("form body starting with the code")
            << QStringLiteral("code=4%2F0AX4XfWh&redirect_uri=http%3A%2F%2F127.0.0.1&grant_type=authorization_code")
            << secret + QStringLiteral("&redirect_uri=http%3A%2F%2F127.0.0.1&grant_type=authorization_code");
        QTest::newRow("code in a fragment")
            << QStringLiteral("callback http://127.0.0.1:8080/#code=OAUTHCODE123&state=x7")
            << QStringLiteral("callback http://127.0.0.1:8080/#") + secret + QStringLiteral("&state=x7");
        QTest::newRow("percent-encoded code")
            << QStringLiteral("redirect to /login?next=%2Fcb%3Fcode%3DOAUTHCODE123%26state%3Dx7 failed")
            << QStringLiteral("redirect to /login?next=%2Fcb%3F") + secret + QStringLiteral("%26state%3Dx7 failed");
        QTest::newRow("passcode after a blank") << QStringLiteral("wrong passcode 738291 entered")
                                                << QStringLiteral("wrong ") + secret + QStringLiteral(" entered");
        QTest::newRow("PIN") << QStringLiteral("PIN: 4821 rejected") << secret + QStringLiteral(" rejected");
        QTest::newRow("bare basic credentials") << QStringLiteral("retrying with Basic YWRhOkhrMm1XOSE= now")
                                                << QStringLiteral("retrying with ") + secret + QStringLiteral(" now");
        QTest::newRow("basic as a word") << QStringLiteral("Basic settings restored")
                                         << QStringLiteral("Basic settings restored");
        QTest::newRow("bare JSON web token")
            << QStringLiteral("sent eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.SflKxwRJSMeKKF2QT4fw to the server")
            << QStringLiteral("sent ") + secret + QStringLiteral(" to the server");
        QTest::newRow("bare key in base64 without padding")
            << QStringLiteral("read BwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyAhIiMkJSY from the store")
            << QStringLiteral("read ") + secret + QStringLiteral(" from the store");
        QTest::newRow("bare key in base64url")
            << QStringLiteral("read --__CgsMDQ4PEBESExQVFhcYGRobHB0eHyAhIiMkJSY from the store")
            << QStringLiteral("read ") + secret + QStringLiteral(" from the store");
        QTest::newRow("numbers and words that hold no secret")
            << QStringLiteral("error code: 13, exit code=3, tokens: 5, compass, bypass, pinned: 2")
            << QStringLiteral("error code: 13, exit code=3, tokens: 5, compass, bypass, pinned: 2");
        QTest::newRow("SHA-256 digest in hex")
            << QStringLiteral("sha256 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08 ok")
            << QStringLiteral("sha256 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08 ok");
        QTest::newRow("query value ending at the next parameter")
            << QStringLiteral("got access_token=ya29.a0AfH6&expires_in=3600 back")
            << QStringLiteral("got ") + secret + QStringLiteral("&expires_in=3600 back");
        QTest::newRow("ampersand that starts no parameter")
            << QStringLiteral("password=p&ss0rd ok") << secret + QStringLiteral(" ok");
    }

    void redaction()
    {
        QFETCH(QString, text);
        QFETCH(QString, redacted);

        QCOMPARE(CrashReportPolicy::redact(text), redacted);
    }

    // Secrets planted after a keyword, a scheme, a header or a separator, alone or several to a
    // line: whatever the redaction keeps around them, none of them may be left in the text.
    void noPlantedSecretSurvives_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("secrets");

        QTest::newRow("bearer before an assignment")
            << QStringLiteral("Bearer token=SECRET1") << QStringList{QStringLiteral("SECRET1")};
        QTest::newRow("bearer before a password")
            << QStringLiteral("retry Bearer password=SECRET1 now") << QStringList{QStringLiteral("SECRET1")};
        QTest::newRow("header, scheme and assignment")
            << QStringLiteral("Authorization: Bearer token=SECRET1") << QStringList{QStringLiteral("SECRET1")};
        QTest::newRow("header value on the next line")
            << QStringLiteral("Authorization:\r\n  Basic SECRET1") << QStringList{QStringLiteral("SECRET1")};
        QTest::newRow("cookie value on the next line")
            << QStringLiteral("Cookie:\nSECRET1\nstatus 500") << QStringList{QStringLiteral("SECRET1")};
        QTest::newRow("form feeds around the separator")
            << QStringLiteral("token\f=\fSECRET1") << QStringList{QStringLiteral("SECRET1")};
        QTest::newRow("newlines around the separator")
            << QStringLiteral("password\n:\nSECRET1") << QStringList{QStringLiteral("SECRET1")};
        QTest::newRow("vertical tab before the value")
            << QStringLiteral("secret:\vSECRET1") << QStringList{QStringLiteral("SECRET1")};
        QTest::newRow("JSON inside a quoted text")
            << QStringLiteral("body \"{\\\"password\\\":\\\"SECRET1\\\",\\\"accessToken\\\":\\\"SECRET2\\\"}\"")
            << QStringList{QStringLiteral("SECRET1"), QStringLiteral("SECRET2")};
        QTest::newRow("single-quoted key and arrow")
            << QStringLiteral("'token' => \"SECRET1\"") << QStringList{QStringLiteral("SECRET1")};
        QTest::newRow("colon-equals") << QStringLiteral("password := SECRET1")
                                      << QStringList{QStringLiteral("SECRET1")};
        QTest::newRow("address right before the name")
            << QStringLiteral("ada@password=SECRET1") << QStringList{QStringLiteral("SECRET1")};
        QTest::newRow("several secrets in one line")
            << QStringLiteral("token=SECRET1 Bearer SECRET2, pwd: 'SECRET3' api_key is SECRET4 Cookie: SECRET5")
            << QStringList{QStringLiteral("SECRET1"), QStringLiteral("SECRET2"), QStringLiteral("SECRET3"),
                           QStringLiteral("SECRET4"), QStringLiteral("SECRET5")};
        QTest::newRow("scheme after a separator and a newline")
            << QStringLiteral("token: Bearer\nSECRET1") << QStringList{QStringLiteral("SECRET1")};
    }

    void noPlantedSecretSurvives()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, secrets);

        const QString redacted = CrashReportPolicy::redact(text);
        for (const QString& secret : secrets)
            QVERIFY2(!redacted.contains(secret), qPrintable(redacted));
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
        QTest::newRow("DSN of a byte-order mark") << true << std::optional<QString>(QStringLiteral("\uFEFF ")) << false;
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

} // namespace test_crash_report_policy

QUILLBOX_TEST_GUILESS_MAIN(test_crash_report_policy::TestCrashReportPolicy)
#include "test_crash_report_policy.moc"
