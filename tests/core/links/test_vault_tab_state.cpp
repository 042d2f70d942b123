#include "core/links/merge_password_service.h"
#include "core/links/vault_category_operations.h"
#include "linked_account.h"
#include "test_program.h"
#include "vault_tab_fixture.h"

#include <QtTest>
#include <algorithm>

namespace test_vault_tab_state {

namespace {

const QString kSamples =
    QStringLiteral(R"({"Email":[{"title":"example@gmail.com","password":"","updatedTime":"2026-03-01T12:00:00.000"}],)"
                   R"("Social Media":[{"title":"Facebook","password":"","updatedTime":"2026-03-01T12:00:00.000"}]})");

// An entry with that title and time, its texts held in UTF-16 when `wide` (a lone surrogate in its
// title makes it so), else in UTF-8.
VaultEntry timedEntry(const QString& title, const QString& time, bool wide)
{
    VaultEntry entry{{VaultEntry::kTitle, wide ? title + QChar(0xD800) : title}, {VaultEntry::kUpdatedTime, time}};
    const bool heldWide = entry.view(VaultEntry::kUpdatedTime).visit([](auto text) {
        return std::is_same_v<decltype(text), QStringView>;
    });
    if (heldWide != wide)
        qFatal("the entry does not hold its texts as the test needs");
    return entry;
}

} // namespace

class TestVaultTabState : public QObject
{
    Q_OBJECT

private slots:
    void theFirstRunStoresTheSamples()
    {
        VaultTabFixture tab(std::nullopt);
        QCOMPARE(tab.stored(), kSamples);
        QCOMPARE(tab.categoryNames(), QStringList({QStringLiteral("Email"), QStringLiteral("Social Media")}));
        QVERIFY(tab.platform.secureStore().read(QStringLiteral("vault_aes_key")).has_value());
        QVERIFY(!tab.state.isLoading());
        QVERIFY(!tab.state.loadFailed());
        QVERIFY(tab.notices.isEmpty());
    }

    void anEmptyStoredVaultIsShownEmptyAndNotRewritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty object") << QStringLiteral("{}");
        QTest::newRow("empty text") << QString();
    }

    void anEmptyStoredVaultIsShownEmptyAndNotRewritten()
    {
        QFETCH(QString, text);
        VaultTabFixture tab(text);
        QVERIFY(tab.state.categories().isEmpty());
        QCOMPARE(tab.stored(), text);
        QVERIFY(!tab.state.loadFailed());

        QVERIFY(VaultCategoryOperations(tab.state).addCategory(QStringLiteral("Work")));
        QCOMPARE(tab.stored(), QStringLiteral(R"({"Work":[]})"));
    }

    void anUnreadableVaultShowsSamplesAndStaysAsStored_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << QStringLiteral("{\"Email\":[");
        QTest::newRow("numeric member") << QStringLiteral(R"({"Email":[{"title":"a","password":"","pin":1234}]})");
        QTest::newRow("category not a list") << QStringLiteral(R"({"Email":{"title":"a"}})");
    }

    void anUnreadableVaultShowsSamplesAndStaysAsStored()
    {
        QFETCH(QString, text);
        VaultTabFixture tab(text);
        QVERIFY(tab.state.loadFailed());
        QCOMPARE(tab.categoryNames(), QStringList({QStringLiteral("Email"), QStringLiteral("Social Media")}));
        QCOMPARE(tab.notices, QList<VaultNotice>({{VaultNotice::kNotSavedKey, QString(), VaultNotice::Tone::Warning}}));

        // An edit is refused in red rather than shown as if it were stored.
        tab.notices.clear();
        QVERIFY(!VaultCategoryOperations(tab.state).addCategory(QStringLiteral("Work")));
        QCOMPARE(tab.notices, QList<VaultNotice>({{VaultNotice::kNotSavedKey, QString(), VaultNotice::Tone::Error}}));
        QCOMPARE(tab.categoryNames(), QStringList({QStringLiteral("Email"), QStringLiteral("Social Media")}));
        QCOMPARE(tab.stored(), text);

        // Once the stored text reads again, the next selection of the tab shows it.
        tab.platform.keyValueStore().setString(VaultTabFixture::kVaultKey, QStringLiteral(R"({"Home":[]})"));
        tab.state.onTabVisible();
        QVERIFY(!tab.state.loadFailed());
        QCOMPARE(tab.categoryNames(), QStringList({QStringLiteral("Home")}));
    }

    void aStoreThatCannotBeReadShowsSamplesAndWritesNothing()
    {
        PlatformFixture platform;
        platform.keyValueStore().setString(VaultTabFixture::kVaultKey, QStringLiteral(R"({"Home":[]})"));
        platform.keyValueStore().setFailingReads(true);
        VaultTabState state(VaultRepository::instance());
        state.load();
        platform.keyValueStore().setFailingReads(false);

        QVERIFY(state.loadFailed());
        QCOMPARE(state.categories().size(), 2);
        QVERIFY(!state.isLoading());
        QVERIFY(!VaultCategoryOperations(state).addCategory(QStringLiteral("Work")));
        QCOMPARE(platform.keyValueStore().string(VaultTabFixture::kVaultKey), QStringLiteral(R"({"Home":[]})"));
    }

    // The first run's samples that cannot be stored are shown as data that is not being saved.
    void samplesThatCannotBeStoredAreShownAsNotSaved()
    {
        VaultTabFixture tab;
        tab.platform.keyValueStore().setFailingWrites(VaultTabFixture::kVaultKey, true);
        tab.load(std::nullopt);

        QVERIFY(tab.state.loadFailed());
        QCOMPARE(tab.categoryNames(), QStringList({QStringLiteral("Email"), QStringLiteral("Social Media")}));
        QCOMPARE(tab.notices, QList<VaultNotice>({{VaultNotice::kNotSavedKey, QString(), VaultNotice::Tone::Warning}}));
        QCOMPARE(tab.stored(), QStringLiteral("<absent>"));
    }

    void entriesStandNewestFirstAndKeepTheirMembers()
    {
        VaultTabFixture tab(
            QStringLiteral(R"({"Work":[{"title":"none"},)"
                           R"({"title":"dec","password":"","updatedTime":"2024-12-31T23:59:59.999"},)"
                           R"({"updatedTime":"2025-01-02T00:00:00.000","extra":"kept","title":"jan"}]})"));
        QCOMPARE(tab.titles(QStringLiteral("Work")),
                 QStringList({QStringLiteral("jan"), QStringLiteral("dec"), QStringLiteral("none")}));
        const VaultEntry& jan = tab.state.categories().at(0).entries.at(0);
        QCOMPARE(jan.password(), QString());

        // The next write stores the order the tab shows, with the missing passwords added last.
        QVERIFY(VaultCategoryOperations(tab.state).addCategory(QStringLiteral("Home")));
        QCOMPARE(
            tab.stored(),
            QStringLiteral(
                R"({"Home":[],"Work":[{"updatedTime":"2025-01-02T00:00:00.000","extra":"kept","title":"jan","password":""},)"
                R"({"title":"dec","password":"","updatedTime":"2024-12-31T23:59:59.999"},)"
                R"({"title":"none","password":""}]})"));
    }

    // Times compare by UTF-16 units, as stored documents always were: U+FF10 stands after the
    // surrogates of U+1F642, though its code point is lower. An entry holding a lone surrogate
    // keeps its texts in UTF-16, the others in UTF-8; the order must not depend on that.
    void entriesOrderByTheUnitsOfTheirTimesHoweverHeld_data()
    {
        QTest::addColumn<QString>("newer");
        QTest::addColumn<bool>("newerWide");
        QTest::addColumn<QString>("older");
        QTest::addColumn<bool>("olderWide");

        const QString stamp = QStringLiteral("2026-03-01T12:00:00.000");
        const QString fullwidthZero = stamp + QChar(0xFF10);
        const QString emoji = stamp + QStringLiteral(u"\U0001F642");
        for (const bool newerWide : {false, true}) {
            for (const bool olderWide : {false, true}) {
                const QByteArray holding =
                    QByteArray(newerWide ? "UTF-16" : "UTF-8") + " over " + QByteArray(olderWide ? "UTF-16" : "UTF-8");
                QTest::newRow("U+FF10 over U+1F642, " + holding) << fullwidthZero << newerWide << emoji << olderWide;
                QTest::newRow("U+1F643 over U+1F642, " + holding)
                    << stamp + QStringLiteral(u"\U0001F643") << newerWide << emoji << olderWide;
                QTest::newRow("U+E000 over U+10000, " + holding)
                    << stamp + QChar(0xE000) << newerWide << stamp + QStringLiteral(u"\U00010000") << olderWide;
                QTest::newRow("longer over its prefix, " + holding)
                    << emoji + QLatin1Char('0') << newerWide << emoji << olderWide;
                QTest::newRow("later day, " + holding) << QStringLiteral("2026-03-02T00:00:00.000") << newerWide
                                                       << QStringLiteral(u"2026-03-01T23:59:59.999\u00e9") << olderWide;
            }
        }
    }

    void entriesOrderByTheUnitsOfTheirTimesHoweverHeld()
    {
        QFETCH(QString, newer);
        QFETCH(bool, newerWide);
        QFETCH(QString, older);
        QFETCH(bool, olderWide);
        const VaultEntry newerEntry = timedEntry(QStringLiteral("newer"), newer, newerWide);
        const VaultEntry olderEntry = timedEntry(QStringLiteral("older"), older, olderWide);

        for (const QList<VaultEntry>& given : {QList<VaultEntry>{newerEntry, olderEntry}, {olderEntry, newerEntry}}) {
            QList<VaultEntry> entries = given;
            VaultTabState::sortNewestFirst(entries);
            QCOMPARE(entries.at(0).value(VaultEntry::kUpdatedTime), newer);
        }
    }

    // Compared by code points between UTF-8 texts and by units between UTF-16 ones, these three
    // stood in a cycle: the fullwidth zero over the emoji (units), the emoji over U+FF20 and U+FF20
    // over the fullwidth zero (code points). No order sorts a cycle, so the result followed the order
    // the entries came in.
    void threeEntriesOfMixedHoldingSortAlikeFromEveryStart()
    {
        const QString stamp = QStringLiteral("2026-03-01T12:00:00.000");
        const QList<VaultEntry> newestFirst{
            timedEntry(QStringLiteral("fullwidth A"), stamp + QChar(0xFF20), false),
            timedEntry(QStringLiteral("fullwidth zero"), stamp + QChar(0xFF10), true),
            timedEntry(QStringLiteral("emoji"), stamp + QStringLiteral(u"\U0001F642"), true),
        };
        QList<int> order{0, 1, 2};
        do {
            QList<VaultEntry> entries;
            for (const int index : order)
                entries.append(newestFirst.at(index));
            VaultTabState::sortNewestFirst(entries);
            QStringList titles;
            for (const VaultEntry& entry : entries)
                titles.append(entry.title().left(entry.title().indexOf(QChar(0xD800))));
            QCOMPARE(titles, QStringList({QStringLiteral("fullwidth A"), QStringLiteral("fullwidth zero"),
                                          QStringLiteral("emoji")}));
        } while (std::next_permutation(order.begin(), order.end()));
    }

    void loadingDropsLinksToAccountsThatAreGone()
    {
        VaultTabFixture tab(QStringLiteral(R"({"Work":[{"title":"git","password":"","totpId":"gone"}]})"));
        QVERIFY(!tab.state.categories().at(0).entries.at(0).contains(VaultEntry::kTotpId));
        QCOMPARE(tab.stored(), QStringLiteral(R"({"Work":[{"title":"git","password":""}]})"));
    }

    void theTabFollowsWhatOtherWritersStore()
    {
        VaultTabFixture tab(QStringLiteral(R"({"Work":[{"title":"git","password":""}]})"));
        const quint64 git = tab.uid(QStringLiteral("Work"), 0);

        QCOMPARE(MergePasswordService::mergeImportedPasswords(QStringLiteral(
                     R"({"Work":[{"title":"wiki","password":"","updatedTime":"2026-01-01T00:00:00.000"}],"Home":[]})")),
                 MergePasswordService::kSuccess);
        QCOMPARE(tab.categoryNames(), QStringList({QStringLiteral("Work"), QStringLiteral("Home")}));
        QCOMPARE(tab.titles(QStringLiteral("Work")), QStringList({QStringLiteral("wiki"), QStringLiteral("git")}));
        QVERIFY(tab.state.entry(git));
    }

    void aFailedSaveIsToldAndChangesNothing()
    {
        VaultTabFixture tab(QStringLiteral(R"({"Work":[]})"));
        tab.platform.keyValueStore().setFailingWrites(true);
        QVERIFY(!VaultCategoryOperations(tab.state).addCategory(QStringLiteral("Home")));
        tab.platform.keyValueStore().setFailingWrites(false);

        QCOMPARE(tab.notices, QList<VaultNotice>({{VaultNotice::kSaveFailedKey, QString(), VaultNotice::Tone::Error}}));
        QCOMPARE(tab.categoryNames(), QStringList({QStringLiteral("Work")}));
        QCOMPARE(tab.stored(), QStringLiteral(R"({"Work":[]})"));
    }

    // The window's tab writes in the background: a rename shows at once, before the store has it.
    // When the store refuses it, that is told once the write ends and the tab shows the stored
    // name again; a rename the store takes lands as shown.
    void aChangeWrittenInTheBackgroundShowsAtOnceAndAFailureIsToldAndUndone_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("stored") << false;
        QTest::newRow("refused by the store") << true;
    }

    void aChangeWrittenInTheBackgroundShowsAtOnceAndAFailureIsToldAndUndone()
    {
        QFETCH(bool, refused);
        VaultTabFixture tab(QStringLiteral(R"({"Work":[{"title":"git","password":""}]})"));
        tab.state.setWritesInBackground(true);
        tab.platform.keyValueStore().setFailingWrites(refused);

        QVERIFY(VaultCategoryOperations(tab.state).renameCategory(QStringLiteral("Work"), QStringLiteral("Job")));
        QCOMPARE(tab.categoryNames(), QStringList({QStringLiteral("Job")}));
        QVERIFY(tab.notices.isEmpty());
        VaultRepository::instance().finishWrites();
        tab.platform.keyValueStore().setFailingWrites(false);

        const QString shown = refused ? QStringLiteral("Work") : QStringLiteral("Job");
        QCOMPARE(tab.categoryNames(), QStringList({shown}));
        QCOMPARE(tab.stored(), QStringLiteral(R"({"%1":[{"title":"git","password":""}]})").arg(shown));
        QCOMPARE(tab.notices,
                 refused ? QList<VaultNotice>({{VaultNotice::kSaveFailedKey, QString(), VaultNotice::Tone::Error}})
                         : QList<VaultNotice>());
    }

    // An import's merge writes from the pool through a connection of its own; a write of the window
    // that was based on the vault before it must not go over it. The merge's write lands between
    // the window's read and its write: the window's change is refused and told, the import stays
    // whole, and the tab shows it.
    void aWindowWriteNeverGoesOverAMergeStoredMeanwhile_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("vault alone") << false;
        QTest::newRow("with the accounts of its links") << true;
    }

    void aWindowWriteNeverGoesOverAMergeStoredMeanwhile()
    {
        QFETCH(bool, linked);
        VaultTabFixture tab(QStringLiteral(R"({"Work":[{"title":"git","password":"","totpId":"a"}]})"),
                            {linkedAccount(QStringLiteral("a"), QStringLiteral("Work"), QStringLiteral("git"))});
        const QString accounts = tab.storedAccounts();
        MergePasswordService::Prepared merge = MergePasswordService::prepare(
            QStringLiteral(R"({"Imported":[{"title":"wiki","password":"","updatedTime":"2026-01-01T00:00:00.000"}]})"),
            MergePasswordService::snapshot());
        QCOMPARE(merge.result, MergePasswordService::kSuccess);
        const std::unique_ptr<KeyValueStore> pool = tab.platform.keyValueStore().openAnother();
        std::optional<VaultRepository::WriteResult> merged;
        tab.platform.keyValueStore().beforeNextWrite(
            [&] { merged = VaultRepository::store(*pool, *merge.sealed).result; });
        const QString imported = QString::fromUtf8(merge.sealed->text);

        VaultCategoryOperations categories(tab.state);
        if (linked)
            QVERIFY(!categories.renameCategory(QStringLiteral("Work"), QStringLiteral("Job")));
        else
            QVERIFY(!categories.addCategory(QStringLiteral("Home")));

        QCOMPARE(merged, VaultRepository::WriteResult::Written);
        QCOMPARE(tab.stored(), imported);
        QCOMPARE(tab.storedAccounts(), accounts);
        QCOMPARE(tab.notices, QList<VaultNotice>({{VaultNotice::kSaveFailedKey, QString(), VaultNotice::Tone::Error}}));
        QCOMPARE(tab.categoryNames(), QStringList({QStringLiteral("Work"), QStringLiteral("Imported")}));
    }
};

} // namespace test_vault_tab_state

QUILLBOX_TEST_GUILESS_MAIN(test_vault_tab_state::TestVaultTabState)
#include "test_vault_tab_state.moc"
