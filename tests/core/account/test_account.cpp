/*
 * Tests the Account record. The first part checks how fromJson accepts or refuses a JSON record
 * and how toJson writes it back. The rest checks how save, load, isLoggedIn and clear split a
 * record between the key-value store and the secure store of a PlatformFixture. Every test builds
 * its own PlatformFixture before calling the static Account functions. sampleAccount supplies a
 * standard record and secureText reads back one secure-store entry. The tests require that tokens
 * live only in the secure store, that a record holding tokens in the clear is moved once, that an
 * unreadable record yields nullopt with a log line that carries no token, and that store failures
 * reach the caller as PlatformError.
 */
#include "core/account/account.h"
#include "platform/platform_error.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QRegularExpression>
#include <QTest>

namespace test_account {

namespace {

// Keys of the stored record and of its two token entries; the tests read the fixture's stores
// directly under these keys to see where Account::save put each part.
const QString kRecordKey = QStringLiteral("account");
const QString kAccessTokenKey = QStringLiteral("account_access_token");
const QString kFreshTokenKey = QStringLiteral("account_fresh_token");

// Tokens that must never reach the key-value store or a log line.
const QString kAccessToken = QStringLiteral("access-secret-7f3a");
// Differs from kAccessToken so that a test can tell which token landed under which key.
const QString kFreshToken = QStringLiteral("fresh-secret-91bc");

// The default expiredAt is in milliseconds and shows up verbatim as 1900000000000 in the record
// text that the save tests expect.
Account sampleAccount(qint64 expiredAt = 1'900'000'000'000)
{
    return Account{.userId = QStringLiteral("u-42"),
                   .email = QStringLiteral("ada@example.com"),
                   .freshToken = kFreshToken,
                   .accessToken = kAccessToken,
                   .expiredAt = expiredAt};
}

QString secureText(PlatformFixture& platform, const QString& key)
{
    const auto bytes = platform.secureStore().read(key);
    return bytes ? QString::fromUtf8(*bytes) : QStringLiteral("<none>");
}

} // namespace

class TestAccount : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs an input record with the exact text toJson must write back. The written form
    // lists userId, email, freshToken, accessToken, expiredAt in that order and writes a missing
    // freshToken as null. For example, the second row's input has no freshToken and an extra
    // "name"; the output has freshToken null and no name.
    void fromJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("written");

        // The full record must survive a round trip unchanged, including the member order.
        const QString full = QStringLiteral(R"({"userId":"u-42","email":"ada@example.com",)"
                                            R"("freshToken":"f","accessToken":"a","expiredAt":1700000000000})");
        QTest::newRow("full record") << full << full;
        QTest::newRow("members in another order, unknown ones dropped")
            << QStringLiteral(R"({"expiredAt":5,"name":"Ada","accessToken":"a","email":"e","userId":"u"})")
            << QStringLiteral(R"({"userId":"u","email":"e","freshToken":null,"accessToken":"a","expiredAt":5})");
        QTest::newRow("freshToken null")
            << QStringLiteral(R"({"userId":"u","email":"e","freshToken":null,"accessToken":"a","expiredAt":5})")
            << QStringLiteral(R"({"userId":"u","email":"e","freshToken":null,"accessToken":"a","expiredAt":5})");
        // A negative expiredAt is still accepted: the only requirement on the value is that it is
        // a whole number written as one.
        QTest::newRow("negative expiredAt")
            << QStringLiteral(R"({"userId":"u","email":"e","accessToken":"a","expiredAt":-1})")
            << QStringLiteral(R"({"userId":"u","email":"e","freshToken":null,"accessToken":"a","expiredAt":-1})");

        // An empty "written" marks a record that must be refused.
        QTest::newRow("expiredAt with a fraction")
            << QStringLiteral(R"({"userId":"u","email":"e","accessToken":"a","expiredAt":1.5})") << QString();
        // 1e12 is a whole number, yet this row requires refusal, so the number's written form
        // matters and not only its value.
        QTest::newRow("expiredAt in exponent form")
            << QStringLiteral(R"({"userId":"u","email":"e","accessToken":"a","expiredAt":1e12})") << QString();
        QTest::newRow("expiredAt as text")
            << QStringLiteral(R"({"userId":"u","email":"e","accessToken":"a","expiredAt":"5"})") << QString();
        // This is the largest unsigned 64-bit value, which does not fit the signed qint64
        // expiredAt field.
        QTest::newRow("expiredAt beyond 64 bits")
            << QStringLiteral(R"({"userId":"u","email":"e","accessToken":"a","expiredAt":18446744073709551615})")
            << QString();
        QTest::newRow("userId missing") << QStringLiteral(R"({"email":"e","accessToken":"a","expiredAt":5})")
                                        << QString();
        // A null accessToken is refused, unlike the null freshToken two rows above it.
        QTest::newRow("accessToken null")
            << QStringLiteral(R"({"userId":"u","email":"e","accessToken":null,"expiredAt":5})") << QString();
        QTest::newRow("freshToken a number")
            << QStringLiteral(R"({"userId":"u","email":"e","freshToken":1,"accessToken":"a","expiredAt":5})")
            << QString();
        // A JSON list carrying the same values is still refused because it is not an object.
        QTest::newRow("not an object") << QStringLiteral(R"(["u","e","a",5])") << QString();
    }

    // ordered_json keeps members in insertion order, so comparing dump() text checks toJson's
    // member order as well as the values. Every row's input is valid JSON, so parse never throws
    // here and any refusal must come from fromJson. An empty "written" column means the row
    // expects std::invalid_argument.
    void fromJson()
    {
        QFETCH(QString, json);
        QFETCH(QString, written);
        const auto document = nlohmann::ordered_json::parse(json.toStdString());

        if (written.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Account::fromJson(document));
            return;
        }
        QCOMPARE(QString::fromStdString(Account::fromJson(document).toJson().dump()), written);
    }

    // expiresInMsecs is an offset from the fixture clock's current time. The first two rows pin
    // the boundary: 1 ms left counts as logged in, 0 ms does not. The last row has an empty token
    // with expiry 10*365*24*3600000 = 315360000000 ms ahead and is still logged out.
    void loggedInRule_data()
    {
        QTest::addColumn<QString>("accessToken");
        QTest::addColumn<qint64>("expiresInMsecs");
        QTest::addColumn<bool>("loggedIn");

        QTest::newRow("one millisecond left") << kAccessToken << qint64(1) << true;
        QTest::newRow("access ends this millisecond") << kAccessToken << qint64(0) << false;
        QTest::newRow("access ended") << kAccessToken << qint64(-3600000) << false;
        QTest::newRow("empty token, far future") << QString() << qint64(10LL * 365 * 24 * 3600000) << false;
    }

    void loggedInRule()
    {
        QFETCH(QString, accessToken);
        QFETCH(qint64, expiresInMsecs);
        QFETCH(bool, loggedIn);
        PlatformFixture platform;
        // expiredAt is built from platform.clock(), so the 0 and 1 ms rows only hold if isLoggedIn
        // reads that same clock.
        Account account = sampleAccount(platform.clock().now().toMSecsSinceEpoch() + expiresInMsecs);
        account.accessToken = accessToken;
        Account::save(account);

        QCOMPARE(Account::isLoggedIn(), loggedIn);
        // A logged-out answer does not discard the record; load still returns it.
        QVERIFY(Account::load().has_value());
    }

    void noRecordMeansLoggedOutWithoutALogLine()
    {
        PlatformFixture platform;
        // A pattern of "." matches any text, so any warning fails the test: a missing record is
        // the normal logged-out state and must not be logged.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

        QCOMPARE(Account::load(), std::nullopt);
        QVERIFY(!Account::isLoggedIn());
    }

    // The key-value record keeps only userId, email and expiredAt, and it has no freshToken member
    // at all, not even a null one. Each token sits under its own secure key, and load reassembles
    // the full Account.
    void saveKeepsTheTokensInTheSecureStore()
    {
        PlatformFixture platform;

        Account::save(sampleAccount());

        QCOMPARE(platform.keyValueStore().string(kRecordKey),
                 QStringLiteral(R"({"userId":"u-42","email":"ada@example.com","expiredAt":1900000000000})"));
        QCOMPARE(secureText(platform, kAccessTokenKey), kAccessToken);
        QCOMPARE(secureText(platform, kFreshTokenKey), kFreshToken);
        QCOMPARE(Account::load(), sampleAccount());
    }

    // Saving a fresh token first and then a record without one proves that the second save deletes
    // the old fresh-token entry rather than merely not writing it. A loaded record without the
    // token writes freshToken as null in toJson.
    void recordWithoutFreshTokenComesBackWithout()
    {
        PlatformFixture platform;
        Account::save(sampleAccount());
        Account account = sampleAccount();
        account.freshToken.reset();

        Account::save(account);

        QCOMPARE(secureText(platform, kFreshTokenKey), QStringLiteral("<none>"));
        const auto loaded = Account::load();
        QVERIFY(loaded.has_value());
        QCOMPARE(loaded->freshToken, std::nullopt);
        QVERIFY(loaded->toJson().at("freshToken").is_null());
    }

    // Deleting only the access-token entry still loads the record, with an empty accessToken, and
    // the empty-token rule from loggedInRule then reports logged out.
    void tokenMissingFromTheSecureStoreMeansLoggedOut()
    {
        PlatformFixture platform;
        Account::save(sampleAccount());
        platform.secureStore().remove(kAccessTokenKey);

        const auto loaded = Account::load();

        QVERIFY(loaded.has_value());
        QCOMPARE(loaded->userId, QStringLiteral("u-42"));
        QCOMPARE(loaded->accessToken, QString());
        QVERIFY(!Account::isLoggedIn());
    }

    // The full toJson text, tokens included, is written straight into the key-value store as a
    // record with tokens in the clear.
    void recordWithTokensInTheClearMovesThemOnce()
    {
        PlatformFixture platform;
        platform.keyValueStore().setString(kRecordKey, QString::fromStdString(sampleAccount().toJson().dump()));

        // The first load moves the tokens to the secure store and rewrites the record without
        // them.
        QCOMPARE(Account::load(), sampleAccount());

        QCOMPARE(platform.keyValueStore().string(kRecordKey),
                 QStringLiteral(R"({"userId":"u-42","email":"ada@example.com","expiredAt":1900000000000})"));
        QCOMPARE(secureText(platform, kAccessTokenKey), kAccessToken);
        QCOMPARE(secureText(platform, kFreshTokenKey), kFreshToken);
        // An unchanged write count across a second load shows that the move happens only once.
        const int secureWrites = platform.secureStore().writeCount();
        QCOMPARE(Account::load(), sampleAccount());
        QCOMPARE(platform.secureStore().writeCount(), secureWrites);
    }

    // When the secure store refuses writes, load still returns the account from the clear record
    // and leaves that record as it was, so the tokens stay readable.
    void recordWithTokensInTheClearStaysWhenTheSecureStoreFails()
    {
        PlatformFixture platform;
        const QString legacy = QString::fromStdString(sampleAccount().toJson().dump());
        platform.keyValueStore().setString(kRecordKey, legacy);
        platform.secureStore().setFailingWrites(true);
        // ignoreMessage also makes this exact warning required: the test fails if it is not
        // emitted.
        QTest::ignoreMessage(QtWarningMsg, "Error moving account tokens to the secure store: keyring is locked (test)");

        QCOMPARE(Account::load(), sampleAccount());

        QCOMPARE(platform.keyValueStore().string(kRecordKey), legacy);
    }

    // Each stored text except the last embeds kAccessToken. The expected log lines name only what
    // is wrong, never the record's content. The last row has no tokens and shows that the userId
    // check is reported.
    void unreadableRecordGivesNoneAndLogsNoToken_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("logLine");

        const QString token = kAccessToken;
        QTest::newRow("not JSON") << QStringLiteral(R"({"accessToken":"%1",)").arg(token)
                                  << QStringLiteral("Error loading account: the stored record is not JSON");
        QTest::newRow("JSON list") << QStringLiteral(R"(["%1"])").arg(token)
                                   << QStringLiteral("Error loading account: the record is not a JSON object");
        QTest::newRow("expiredAt with a fraction")
            << QStringLiteral(R"({"userId":"u","email":"e","accessToken":"%1","expiredAt":1.5})").arg(token)
            << QStringLiteral("Error loading account: expiredAt is missing or not an integer");
        QTest::newRow("token of a wrong type")
            << QStringLiteral(R"({"userId":"u","email":"e","freshToken":"%1","accessToken":42,"expiredAt":5})")
                   .arg(token)
            << QStringLiteral("Error loading account: accessToken is missing or not a text");
        QTest::newRow("record without tokens and without userId")
            << QStringLiteral(R"({"email":"e","expiredAt":5})")
            << QStringLiteral("Error loading account: userId is missing or not a text");
    }

    void unreadableRecordGivesNoneAndLogsNoToken()
    {
        QFETCH(QString, stored);
        QFETCH(QString, logLine);
        PlatformFixture platform;
        platform.keyValueStore().setString(kRecordKey, stored);
        // failOnWarning fails the row if any warning contains the access token, while
        // ignoreMessage requires the exact expected line to be emitted.
        QTest::failOnWarning(QRegularExpression(QRegularExpression::escape(kAccessToken)));
        QTest::ignoreMessage(QtWarningMsg, logLine.toUtf8().constData());

        QCOMPARE(Account::load(), std::nullopt);

        // An unreadable record leads to no secure write and no rewrite of the stored text.
        QCOMPARE(platform.secureStore().writeCount(), 0);
        QCOMPARE(platform.keyValueStore().string(kRecordKey), stored);
    }

    void recordStoredAsAnotherTypeIsUnreadable()
    {
        PlatformFixture platform;
        // A record stored as a bool rather than as text is refused with its own message.
        platform.keyValueStore().setBool(kRecordKey, true);
        QTest::ignoreMessage(QtWarningMsg, "Error loading account: the stored record is not a text");

        QCOMPARE(Account::load(), std::nullopt);
    }

    // Clearing must remove the record and both token entries, after which load gives nullopt.
    void clearRemovesTheRecordAndItsTokens()
    {
        PlatformFixture platform;
        Account::save(sampleAccount());

        Account::clear();

        QCOMPARE(Account::load(), std::nullopt);
        QVERIFY(!platform.keyValueStore().contains(kRecordKey));
        QCOMPARE(secureText(platform, kAccessTokenKey), QStringLiteral("<none>"));
        QCOMPARE(secureText(platform, kFreshTokenKey), QStringLiteral("<none>"));
    }

    // Failures are switched on one store and one direction at a time and switched off before the
    // next step. A failing secure write makes save throw and leaves the earlier record text in
    // place. Failing key-value writes make both save and clear throw, and the record still exists
    // afterwards. Failing secure reads make load and isLoggedIn throw, and failing key-value reads
    // make load throw.
    void storeFailuresReachTheCaller()
    {
        PlatformFixture platform;
        Account::save(sampleAccount());
        // value() relies on the save just above having stored a record.
        const QString record = platform.keyValueStore().string(kRecordKey).value();
        Account other = sampleAccount();
        other.userId = QStringLiteral("u-43");

        platform.secureStore().setFailingWrites(true);
        QVERIFY_THROWS_EXCEPTION(PlatformError, Account::save(other));
        QCOMPARE(platform.keyValueStore().string(kRecordKey), record);
        platform.secureStore().setFailingWrites(false);

        platform.keyValueStore().setFailingWrites(true);
        QVERIFY_THROWS_EXCEPTION(PlatformError, Account::save(other));
        QVERIFY_THROWS_EXCEPTION(PlatformError, Account::clear());
        platform.keyValueStore().setFailingWrites(false);
        QVERIFY(platform.keyValueStore().contains(kRecordKey));

        platform.secureStore().setFailingReads(true);
        QVERIFY_THROWS_EXCEPTION(PlatformError, Account::load());
        QVERIFY_THROWS_EXCEPTION(PlatformError, Account::isLoggedIn());
        platform.secureStore().setFailingReads(false);

        platform.keyValueStore().setFailingReads(true);
        QVERIFY_THROWS_EXCEPTION(PlatformError, Account::load());
    }
};

} // namespace test_account

QUILLBOX_TEST_GUILESS_MAIN(test_account::TestAccount)
#include "test_account.moc"
