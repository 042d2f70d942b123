/*
 * Tests TotpCodeCache with real accounts saved through TotpStore under a PlatformFixture. Each
 * test saves its accounts under vault key 'k', hands them to the cache, and then switches the key
 * to 'x'. A code the cache works out after the switch comes out as "------", while a code it kept
 * from before stays correct, so the tests can see when it recomputes. The cases cover period
 * edges, a clock set back, reloads, removed accounts and accounts with different periods.
 */
#include "core/totp/totp_code_cache.h"
#include "core/totp/totp_store.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QTest>

namespace test_totp_code_cache {

namespace {

// RFC 6238's SHA-1 key as Base32; at 59 seconds its code is 287082, at 1111111109 081804.
const QString kSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");

// Saves an account through TotpStore and returns the saved item, whose id is used to look up its
// code.
TotpItem storedAccount(int period = 30, const QString& secret = kSecret)
{
    TotpAccountDraft draft;
    draft.issuer = QStringLiteral("ACME");
    draft.secret = secret;
    draft.period = period;
    return TotpStore::addFromDraft(draft);
}

std::optional<TotpLiveCode> live(const QString& code, int secondsLeft)
{
    return TotpLiveCode{code, secondsLeft};
}

} // namespace

// A cache computes a code only when its account comes in or changes and when its period begins.
// The tests see when it computes by changing the vault key behind its back: a code computed
// after that is "------", one kept from before is not.
class TestTotpCodeCache : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // init runs before every test: it brings back key 'k', which the previous test switched to
        // 'x', and removes the "vault_totp" entry so no accounts remain from earlier tests.
        m_platform.useVaultKey('k');
        m_platform.keyValueStore().remove(QStringLiteral("vault_totp"));
    }

    void computesOnlyWhenAPeriodBegins_data()
    {
        QTest::addColumn<qint64>("later");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("secondsLeft");
        // The code was computed at 30, the start of the period 30 to 59. At 30 and at 59 the cache
        // keeps it, with 30 and 1 seconds left. At 60 a new period begins, and 29 lies before the
        // period's start, so in both cases the cache recomputes and gets "------" with 0 left.
        QTest::newRow("same second") << qint64(30) << "287082" << 30;
        QTest::newRow("last second of the period") << qint64(59) << "287082" << 1;
        QTest::newRow("next period") << qint64(60) << "------" << 0;
        QTest::newRow("clock set back") << qint64(29) << "------" << 0;
    }

    void computesOnlyWhenAPeriodBegins()
    {
        QFETCH(qint64, later);
        QFETCH(QString, code);
        QFETCH(int, secondsLeft);
        const TotpItem account = storedAccount();
        TotpCodeCache cache;
        cache.setItems({account}, 30);
        m_platform.useVaultKey('x');

        // advanceTo returns true exactly in the rows where it recomputed.
        QCOMPARE(cache.advanceTo(later), code == QLatin1String("------"));

        QCOMPARE(cache.liveCode(account.id, later), live(code, secondsLeft));
    }

    void keepsTheCodesOfUnchangedAccountsAcrossReloads()
    {
        const TotpItem kept = storedAccount();
        TotpItem changed = storedAccount(30, QStringLiteral("JBSWY3DPEHPK3PXP"));
        const TotpItem added = storedAccount(30, QStringLiteral("MFRGGZDFMZTWQ2LK"));
        TotpCodeCache cache;
        cache.setItems({kept, changed}, 59);
        m_platform.useVaultKey('x');
        // The saved copy still has period 30, so this changed account must be recomputed when the
        // list is loaded again.
        changed.period = 60;

        // The order of the list differs from the first call, but the kept account must still keep
        // its code, found by its identity rather than its position.
        cache.setItems({added, kept, changed}, 59);

        QCOMPARE(cache.liveCode(kept.id, 59), live(QStringLiteral("287082"), 1));
        QCOMPARE(cache.liveCode(changed.id, 59), live(QStringLiteral("------"), 0));
        QCOMPARE(cache.liveCode(added.id, 59), live(QStringLiteral("------"), 0));
    }

    void forgetsAccountsGone()
    {
        const TotpItem gone = storedAccount();
        TotpCodeCache cache;
        cache.setItems({gone}, 59);
        cache.setItems({}, 59);
        QVERIFY(!cache.liveCode(gone.id, 59));
    }

    void followsEachAccountsOwnPeriod()
    {
        const TotpItem halfMinute = storedAccount(30);
        const TotpItem minute = storedAccount(60, QStringLiteral("JBSWY3DPEHPK3PXP"));
        TotpCodeCache cache;
        // Both periods begin at 0. At 30 only the 30-second period starts again; the 60-second
        // account still has 30 seconds left and keeps the code it had before the key changed.
        cache.setItems({halfMinute, minute}, 0);
        const QString minuteCode = cache.liveCode(minute.id, 0)->code;
        m_platform.useVaultKey('x');

        QVERIFY(cache.advanceTo(30));

        QCOMPARE(cache.liveCode(halfMinute.id, 30)->code, QStringLiteral("------"));
        QCOMPARE(cache.liveCode(minute.id, 30), live(minuteCode, 30));
    }

private:
    PlatformFixture m_platform;
};

} // namespace test_totp_code_cache

QUILLBOX_TEST_GUILESS_MAIN(test_totp_code_cache::TestTotpCodeCache)
#include "test_totp_code_cache.moc"
