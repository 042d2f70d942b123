#include "core/totp/totp_editor_kept.h"
#include "log_capture.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QtTest>

namespace test_totp_editor_kept {

using namespace Qt::Literals::StringLiterals;

const QString kStorageKey = u"totp_pending_editor"_s;

TotpItem account()
{
    TotpItem item;
    item.id = u"4f0c2a9e-1b7d-4c55-9a1e-0d3b6f2c8e71"_s;
    item.label = u"alice"_s;
    item.issuer = u"ACME"_s;
    item.encryptedSecret = u"sealed-account"_s;
    item.algorithm = u"SHA256"_s;
    item.digits = 8;
    item.period = 60;
    item.setLink(u"Mail"_s, u"Home"_s);
    item.updatedTime = u"2026-01-01T10:00:00.000"_s;
    return item;
}

void compare(const TotpEditorKept& actual, const TotpEditorKept& expected)
{
    QCOMPARE(actual.opened, expected.opened);
    QCOMPARE(actual.issuer, expected.issuer);
    QCOMPARE(actual.label, expected.label);
    QCOMPARE(actual.sealedSecret, expected.sealedSecret);
    QCOMPARE(actual.imported.has_value(), expected.imported.has_value());
    if (expected.imported) {
        QCOMPARE(actual.imported->algorithm, expected.imported->algorithm);
        QCOMPARE(actual.imported->digits, expected.imported->digits);
        QCOMPARE(actual.imported->period, expected.imported->period);
    }
}

} // namespace test_totp_editor_kept

Q_DECLARE_METATYPE(TotpEditorKept)

namespace test_totp_editor_kept {

// An authenticator sheet kept across the app's end: what goes to the store is what comes back in
// the next run, until the user lets it go, and a store that fails or holds something unreadable ends
// nothing.
class TestTotpEditorKept : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { TotpEditorKept::take(); }

    void theNextRunFindsTheSheetAsItWasKept_data()
    {
        QTest::addColumn<TotpEditorKept>("kept");
        QTest::newRow("an edit, its names typed")
            << TotpEditorKept{account(), u"ACME \"Corp\""_s, u"ålice ✓"_s, u"sealed-typed"_s, std::nullopt};
        QTest::newRow("a new account, a file's code settings") << TotpEditorKept{
            std::nullopt, u"Acme"_s, QString(), u"sealed-typed"_s, TotpCodeSettings{u"SHA512"_s, 8, 60}};
    }

    void theNextRunFindsTheSheetAsItWasKept()
    {
        QFETCH(TotpEditorKept, kept);
        PlatformFixture platform;
        TotpEditorKept::keep(kept);

        TotpEditorKept::keepForNextRun();
        QVERIFY(!TotpEditorKept::isWaiting());
        QVERIFY(platform.keyValueStore().contains(kStorageKey));

        TotpEditorKept::bringBackFromLastRun();
        std::optional<TotpEditorKept> back = TotpEditorKept::take();
        QVERIFY(back);
        compare(*back, kept);
    }

    // Brought back, the sheet stays in the store until the user saves or discards it: a run that ends
    // without its quit, by a crash or a power cut, loses nothing.
    void aSheetBroughtBackLeavesTheStoreOnlyWhenTheUserLetsItGo()
    {
        PlatformFixture platform;
        TotpEditorKept::keep({std::nullopt, u"Acme"_s, u"ada"_s, u"sealed-typed"_s, std::nullopt});
        TotpEditorKept::keepForNextRun();

        TotpEditorKept::bringBackFromLastRun();
        const QString storedAs = TotpEditorKept::take()->storedAs;
        QVERIFY(platform.keyValueStore().contains(kStorageKey));
        // The run ends with the sheet on screen and no quit; the next one finds it again.
        TotpEditorKept::bringBackFromLastRun();
        const std::optional<TotpEditorKept> again = TotpEditorKept::take();
        QVERIFY(again);
        QCOMPARE(again->issuer, u"Acme"_s);
        QCOMPARE(again->storedAs, storedAs);

        TotpEditorKept::forget(storedAs);
        QVERIFY(!platform.keyValueStore().contains(kStorageKey));
        TotpEditorKept::bringBackFromLastRun();
        QVERIFY(!TotpEditorKept::isWaiting());
    }

    // Only the sheet that was brought back leaves: one kept since, or a sheet of this run, stays.
    void forgettingLeavesAnotherSheetInTheStore()
    {
        PlatformFixture platform;
        TotpEditorKept::keep({std::nullopt, u"earlier"_s, {}, {}, std::nullopt});
        TotpEditorKept::keepForNextRun();
        TotpEditorKept::bringBackFromLastRun();
        const QString storedAs = TotpEditorKept::take()->storedAs;
        TotpEditorKept::keep({std::nullopt, u"later"_s, {}, {}, std::nullopt});
        TotpEditorKept::keepForNextRun();

        TotpEditorKept::forget(storedAs);
        TotpEditorKept::forget(QString());
        TotpEditorKept::bringBackFromLastRun();
        QCOMPARE(TotpEditorKept::take()->issuer, u"later"_s);
    }

    // The sheet of this run is newer than one an earlier run left: it stays, and so does the stored one.
    void aSheetOfThisRunIsNotReplaced()
    {
        PlatformFixture platform;
        TotpEditorKept::keep({std::nullopt, u"earlier"_s, {}, {}, std::nullopt});
        TotpEditorKept::keepForNextRun();
        TotpEditorKept::keep({std::nullopt, u"this run"_s, {}, {}, std::nullopt});

        TotpEditorKept::bringBackFromLastRun();
        QCOMPARE(TotpEditorKept::take()->issuer, u"this run"_s);
        QVERIFY(platform.keyValueStore().contains(kStorageKey));
    }

    void aFailingStoreIsLogged_data()
    {
        QTest::addColumn<bool>("reads");
        QTest::newRow("the write at the end") << false;
        QTest::newRow("the read at the unlock") << true;
    }

    void aFailingStoreIsLogged()
    {
        QFETCH(bool, reads);
        PlatformFixture platform;
        LogCapture log;
        TotpEditorKept::keep({std::nullopt, u"typed"_s, {}, u"sealed-typed"_s, std::nullopt});
        if (reads) {
            TotpEditorKept::keepForNextRun();
            platform.keyValueStore().setFailingReads(true);
            TotpEditorKept::bringBackFromLastRun();
            platform.keyValueStore().setFailingReads(false);
            QVERIFY(platform.keyValueStore().contains(kStorageKey));
        } else {
            platform.keyValueStore().setFailingWrites(true);
            TotpEditorKept::keepForNextRun();
            platform.keyValueStore().setFailingWrites(false);
            QVERIFY(!platform.keyValueStore().contains(kStorageKey));
        }
        QVERIFY(!TotpEditorKept::isWaiting());
        QCOMPARE(log.lines().filter(u"could not"_s).size(), 1);
        QVERIFY(log.lines().filter(u"sealed-typed"_s).isEmpty());
    }

    void anUnreadableSheetIsToldAndDropped()
    {
        PlatformFixture platform;
        LogCapture log;
        platform.keyValueStore().setString(kStorageKey, u"[not a sheet"_s);

        TotpEditorKept::bringBackFromLastRun();
        QVERIFY(!TotpEditorKept::isWaiting());
        QVERIFY(!platform.keyValueStore().contains(kStorageKey));
        QCOMPARE(log.lines().filter(u"unreadable"_s).size(), 1);
    }
};

} // namespace test_totp_editor_kept

QUILLBOX_TEST_GUILESS_MAIN(test_totp_editor_kept::TestTotpEditorKept)
#include "test_totp_editor_kept.moc"
