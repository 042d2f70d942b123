/*
 * Checks how settings are kept: the default values and their exact JSON text, how a stored
 * document is read back with missing parts filled from the defaults, how copyWith builds changed
 * values, which storage key belongs to the current account, and that store failures reach the
 * caller as PlatformError. Tests that touch storage build their own PlatformFixture, so each
 * starts fresh. Settings reach the store through SettingsStorage, under a key chosen from the
 * account saved with Account::save and the fixture clock.
 */
#include "core/account/account.h"
#include "core/settings/settings_storage.h"
#include "core/settings/settings_vo.h"
#include "platform/platform_error.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QTest>

namespace test_settings {

namespace {

// The key settings use whenever no account is logged in.
const QString kAnonymousKey = QStringLiteral("settings_vo_anonymous");

// The exact compact text the defaults serialise to, with sections and fields in their fixed order;
// rows compare against it byte for byte.
const QString kDefaultsDocument =
    QStringLiteral(R"({"security":{"twoFA":false,"biometricUnlock":true,"autoLock":true},)"
                   R"("syncAndBackup":{"autoSync":true,"wifiOnly":true,"lastSyncDate":"2025-11-11T00:00:00Z"},)"
                   R"("notifications":{"securityAlert":true,"passwordExpiryReminder":true,"loginNotification":false},)"
                   R"("privacy":{"hidePasswordByDefault":true,"autoClearClipboard":true,"analyticsEnabled":true}})");

// The defaults document with one field's literal replaced, e.g. ("\"autoLock\":true", "\"autoLock\":false").
QString defaultsWith(const QString& field, const QString& replacement)
{
    QString document = kDefaultsDocument;
    // The field must occur exactly once, so replace changes that one place and no other.
    Q_ASSERT(document.count(field) == 1);
    return document.replace(field, replacement);
}

// expiredAt is in milliseconds since the epoch, compared below with the fixture clock; freshToken
// is left empty.
Account accountOf(const QString& userId, qint64 expiredAt, const QString& accessToken = QStringLiteral("access"))
{
    return Account{.userId = userId,
                   .email = QStringLiteral("ada@example.com"),
                   .freshToken = std::nullopt,
                   .accessToken = accessToken,
                   .expiredAt = expiredAt};
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // With nothing stored, loading returns the defaults without writing them back, so the write
    // count stays 0.
    void withNothingStoredEveryReaderSeesTheDefaults()
    {
        PlatformFixture platform;

        const SettingsVO settings = SettingsStorage::load();

        QVERIFY(settings.security().autoLock());
        QVERIFY(settings.security().biometricUnlock());
        QVERIFY(settings.privacy().autoClearClipboard());
        QVERIFY(!settings.security().twoFA());
        QCOMPARE(settings, SettingsVO::defaults());
        QCOMPARE(platform.keyValueStore().writeCount(), 0);
    }

    void defaultsDocumentIsFourSectionsInTableOrder()
    {
        QCOMPARE(SettingsVO::defaults().toJsonText(), kDefaultsDocument);
        QCOMPARE(SettingsVO::fromJsonText(kDefaultsDocument), SettingsVO::defaults());
    }

    void storedDocumentsAsReadersSeeThem_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("seen");

        // Absent sections and fields take the default, a null section or field counts as absent,
        // unknown keys are dropped, and the text read back follows table order.
        QTest::newRow("empty object") << QStringLiteral("{}") << kDefaultsDocument;
        QTest::newRow("one privacy field") << QStringLiteral(R"({"privacy":{"autoClearClipboard":false}})")
                                           << defaultsWith(QStringLiteral(R"("autoClearClipboard":true)"),
                                                           QStringLiteral(R"("autoClearClipboard":false)"));
        QTest::newRow("null section and null field")
            << QStringLiteral(R"({"security":null,"privacy":{"analyticsEnabled":null,"hidePasswordByDefault":false}})")
            << defaultsWith(QStringLiteral(R"("hidePasswordByDefault":true)"),
                            QStringLiteral(R"("hidePasswordByDefault":false)"));
        QTest::newRow("unknown keys are dropped")
            << QStringLiteral(R"({"theme":"dark","security":{"pin":"1234","autoLock":false}})")
            << defaultsWith(QStringLiteral(R"("autoLock":true)"), QStringLiteral(R"("autoLock":false)"));
        QTest::newRow("other member order is rewritten in table order")
            << QStringLiteral(R"({"privacy":{"analyticsEnabled":true},"syncAndBackup":{"lastSyncDate":"2026-02-03T)"
                              R"(04:05:06Z","wifiOnly":false}})")
            << defaultsWith(QStringLiteral(R"("wifiOnly":true,"lastSyncDate":"2025-11-11T00:00:00Z")"),
                            QStringLiteral(R"("wifiOnly":false,"lastSyncDate":"2026-02-03T04:05:06Z")"));
        const QString everyFieldChanged = QStringLiteral(
            R"({"security":{"twoFA":true,"biometricUnlock":false,"autoLock":false},)"
            R"("syncAndBackup":{"autoSync":false,"wifiOnly":false,"lastSyncDate":"2026-01-02T03:04:05Z"},)"
            R"("notifications":{"securityAlert":false,"passwordExpiryReminder":false,"loginNotification":true},)"
            R"("privacy":{"hidePasswordByDefault":false,"autoClearClipboard":false,"analyticsEnabled":false}})");
        QTest::newRow("every field changed comes back byte for byte") << everyFieldChanged << everyFieldChanged;

        // A damaged document counts as the defaults as a whole, also for its well-typed fields.
        QTest::newRow("text \"false\" for a flag")
            << QStringLiteral(R"({"security":{"autoLock":false},"privacy":{"autoClearClipboard":"false"}})")
            << kDefaultsDocument;
        QTest::newRow("number for a flag")
            << QStringLiteral(R"({"security":{"autoLock":false,"twoFA":0}})") << kDefaultsDocument;
        QTest::newRow("number for lastSyncDate")
            << QStringLiteral(R"({"security":{"autoLock":false},"syncAndBackup":{"lastSyncDate":20251111}})")
            << kDefaultsDocument;
        QTest::newRow("section is a list")
            << QStringLiteral(R"({"security":[false],"privacy":{"analyticsEnabled":false}})") << kDefaultsDocument;
        QTest::newRow("section is a text")
            << QStringLiteral(R"({"security":{"autoLock":false},"privacy":"off"})") << kDefaultsDocument;
        QTest::newRow("not JSON") << QStringLiteral(R"({"security":{"autoLock":false})") << kDefaultsDocument;
        QTest::newRow("JSON list") << QStringLiteral(R"([{"security":{"autoLock":false}}])") << kDefaultsDocument;
        QTest::newRow("JSON null") << QStringLiteral("null") << kDefaultsDocument;
        QTest::newRow("empty text") << QString() << kDefaultsDocument;
    }

    void storedDocumentsAsReadersSeeThem()
    {
        QFETCH(QString, stored);
        QFETCH(QString, seen);
        PlatformFixture platform;
        platform.keyValueStore().setString(kAnonymousKey, stored);

        // Compares text rather than values, so both the field values and their order are checked.
        QCOMPARE(SettingsStorage::load().toJsonText(), seen);
    }

    void copyWithReplacesOnlyWhatIsGiven()
    {
        const SettingsVO defaults = SettingsVO::defaults();

        // A section change goes through that section's own copyWith, and the result is handed to
        // the whole object's copyWith; defaults itself stays unchanged.
        const SettingsVO changed =
            defaults.copyWith({.privacy = defaults.privacy().copyWith({.autoClearClipboard = false})});

        QVERIFY(!changed.privacy().autoClearClipboard());
        QVERIFY(changed.privacy().hidePasswordByDefault());
        QVERIFY(changed.privacy().analyticsEnabled());
        QCOMPARE(changed.security(), defaults.security());
        QCOMPARE(changed.syncAndBackup(), defaults.syncAndBackup());
        QCOMPARE(changed.notifications(), defaults.notifications());
        QVERIFY(defaults.privacy().autoClearClipboard());
        QCOMPARE(changed.copyWith({}), changed);
    }

    void keyForAccount_data()
    {
        QTest::addColumn<bool>("hasAccount");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("key");

        // A user's key is settings_vo_ followed by the user id, used only while the account is
        // logged in; an empty id still gives the bare prefix.
        QTest::newRow("no account") << false << QString() << true << kAnonymousKey;
        QTest::newRow("account not logged in") << true << QStringLiteral("u1") << false << kAnonymousKey;
        QTest::newRow("account logged in") << true << QStringLiteral("u1") << true << QStringLiteral("settings_vo_u1");
        QTest::newRow("logged in with empty user id") << true << QString() << true << QStringLiteral("settings_vo_");
    }

    void keyForAccount()
    {
        QFETCH(bool, hasAccount);
        QFETCH(QString, userId);
        QFETCH(bool, loggedIn);
        QFETCH(QString, key);
        const std::optional<Account> account =
            hasAccount ? std::optional(accountOf(userId, 0)) : std::optional<Account>();

        QCOMPARE(SettingsStorage::keyForAccount(account, loggedIn), key);
    }

    void userKeyIgnoresTheLoginState_data()
    {
        QTest::addColumn<bool>("hasAccount");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<std::optional<QString>>("key");

        // userKey looks only at the account: no key without an account or with an empty user id,
        // while an expired account, expiredAt 0, keeps its key.
        QTest::newRow("no account") << false << QString() << std::optional<QString>();
        QTest::newRow("empty user id") << true << QString() << std::optional<QString>();
        QTest::newRow("expired account") << true << QStringLiteral("u1")
                                         << std::optional<QString>(QStringLiteral("settings_vo_u1"));
    }

    void userKeyIgnoresTheLoginState()
    {
        QFETCH(bool, hasAccount);
        QFETCH(QString, userId);
        QFETCH(std::optional<QString>, key);
        const std::optional<Account> account =
            hasAccount ? std::optional(accountOf(userId, 0)) : std::optional<Account>();

        QCOMPARE(SettingsStorage::userKey(account), key);
    }

    void currentKeyFollowsTheStoredAccount_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<qint64>("expiresInMsecs");
        QTest::addColumn<QString>("accessToken");
        QTest::addColumn<QString>("key");

        // Logged in needs an access token that is not empty and an expiry after now: one
        // millisecond ahead counts, expiry exactly at now does not.
        QTest::newRow("no account") << false << qint64(0) << QString() << kAnonymousKey;
        QTest::newRow("logged in") << true << qint64(1) << QStringLiteral("access") << QStringLiteral("settings_vo_u1");
        QTest::newRow("access ends now") << true << qint64(0) << QStringLiteral("access") << kAnonymousKey;
        QTest::newRow("empty access token") << true << qint64(3600000) << QString() << kAnonymousKey;
    }

    void currentKeyFollowsTheStoredAccount()
    {
        QFETCH(bool, stored);
        QFETCH(qint64, expiresInMsecs);
        QFETCH(QString, accessToken);
        QFETCH(QString, key);
        PlatformFixture platform;
        // Expiries are set as offsets from the fixture clock's current time.
        const qint64 now = platform.clock().now().toMSecsSinceEpoch();
        if (stored)
            Account::save(accountOf(QStringLiteral("u1"), now + expiresInMsecs, accessToken));

        QCOMPARE(SettingsStorage::currentKey(), key);
    }

    void expiredAccountUsesTheAnonymousDocumentUntilItLogsInAgain()
    {
        PlatformFixture platform;
        const qint64 now = platform.clock().now().toMSecsSinceEpoch();
        const QString ownDocument =
            defaultsWith(QStringLiteral(R"("autoLock":true)"), QStringLiteral(R"("autoLock":false)"));
        platform.keyValueStore().setString(QStringLiteral("settings_vo_u1"), ownDocument);
        // Expired one millisecond ago, so the account's own document is ignored: load gives the
        // defaults, and save goes to the anonymous key and leaves the user's document as it was.
        Account::save(accountOf(QStringLiteral("u1"), now - 1));

        QCOMPARE(SettingsStorage::load(), SettingsVO::defaults());
        const SettingsVO analyticsOff = SettingsVO::defaults().copyWith(
            {.privacy = SettingsVO::defaults().privacy().copyWith({.analyticsEnabled = false})});
        SettingsStorage::save(analyticsOff);
        QCOMPARE(platform.keyValueStore().string(kAnonymousKey), analyticsOff.toJsonText());
        QCOMPARE(platform.keyValueStore().string(QStringLiteral("settings_vo_u1")), ownDocument);

        // Once the expiry is a minute ahead again, load reads the user's own document with
        // autoLock off.
        Account::save(accountOf(QStringLiteral("u1"), now + 60000));
        QVERIFY(!SettingsStorage::load().security().autoLock());
    }

    void storeFailuresReachTheCaller()
    {
        PlatformFixture platform;
        // A live account makes currentKey read the stored account, which goes through the secure
        // store.
        Account::save(accountOf(QStringLiteral("u1"), platform.clock().now().toMSecsSinceEpoch() + 60000));

        // Failing secure-store reads must throw instead of falling back to the anonymous key.
        platform.secureStore().setFailingReads(true);
        QVERIFY_THROWS_EXCEPTION(PlatformError, SettingsStorage::currentKey());
        QVERIFY_THROWS_EXCEPTION(PlatformError, SettingsStorage::load());
        platform.secureStore().setFailingReads(false);

        platform.keyValueStore().setFailingWrites(true);
        QVERIFY_THROWS_EXCEPTION(PlatformError, SettingsStorage::save(SettingsVO::defaults()));
        platform.keyValueStore().setFailingWrites(false);

        // A failed read of the document throws, unlike a damaged document, which loads as the
        // defaults.
        platform.keyValueStore().setFailingReads(true);
        QVERIFY_THROWS_EXCEPTION(PlatformError, SettingsStorage::load());
    }
};

} // namespace test_settings

QUILLBOX_TEST_GUILESS_MAIN(test_settings::TestSettings)
#include "test_settings.moc"
