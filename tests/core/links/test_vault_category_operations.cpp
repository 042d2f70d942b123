/*
 * Checks VaultCategoryOperations against a VaultTabFixture. Each test builds the fixture from
 * vault JSON text, sometimes with linked TOTP accounts, and runs one operation on the fixture's
 * state. It then compares the stored text, the tab's category order, the notices the tab received
 * and the accounts' links in TotpStore. The data-driven cases use Qt Test's _data functions, whose
 * rows QFETCH reads back by column name. The link tests make the key-value store refuse writes
 * under "vault_totp", so the category change must be undone when its accounts cannot follow.
 */
#include "core/links/vault_category_operations.h"
#include "core/totp/totp_store.h"
#include "linked_account.h"
#include "test_program.h"
#include "vault_tab_fixture.h"

#include <QtTest>

namespace test_vault_category_operations {

namespace {

// Five empty categories A to E in this order. The column tests treat the even indexes (A, C, E) as
// one column and the odd indexes (B, D) as the other.
const QString kFiveCategories = QStringLiteral(R"({"A":[],"B":[],"C":[],"D":[],"E":[]})");

// Turns "B,C,A,D,E" into the five names. SkipEmptyParts means an empty text gives an empty list,
// not a list holding one empty name.
QStringList names(const QString& text)
{
    return text.split(u',', Qt::SkipEmptyParts);
}

} // namespace

// Each slot builds its own fixture, so no vault, account or notice carries over from one test to
// the next.
class TestVaultCategoryOperations : public QObject
{
    Q_OBJECT

private slots:
    void addingPutsTheTrimmedNameFirst()
    {
        VaultTabFixture tab(QStringLiteral(R"({"Work":[]})"));
        VaultCategoryOperations operations(tab.state);

        // The name is trimmed before it is stored, and the new category goes in front of the
        // existing ones.
        QVERIFY(operations.addCategory(QStringLiteral("  Home \t")));
        // Names are compared case-sensitively, so "work" is accepted next to "Work" and also goes
        // first, giving work, Home, Work.
        QVERIFY(operations.addCategory(QStringLiteral("work")));
        QCOMPARE(tab.stored(), QStringLiteral(R"({"work":[],"Home":[],"Work":[]})"));

        // Surrounding spaces are trimmed before the clash check, so " Work " is refused as the
        // existing "Work".
        QVERIFY(!operations.addCategory(QStringLiteral(" Work ")));
        // A blank name is refused without a notice: the only notice expected is the one for " Work
        // ".
        QVERIFY(!operations.addCategory(QStringLiteral("   ")));
        // The notice carries the trimmed name as its argument, not the text as typed.
        QCOMPARE(tab.notices, QList<VaultNotice>({{QStringLiteral("vaultCategoryExists"), QStringLiteral("Work")}}));
        QCOMPARE(tab.stored(), QStringLiteral(R"({"work":[],"Home":[],"Work":[]})"));
    }

    void renamingKeepsPlaceAndEntries()
    {
        VaultTabFixture tab(QStringLiteral(
            R"({"Home":[],"Work":[{"title":"git","password":""},{"title":"wiki","password":""}],"Mail":[]})"));
        // The renamed category keeps its position between Home and Mail, keeps both entries, and
        // has its new name trimmed.
        QVERIFY(VaultCategoryOperations(tab.state).renameCategory(QStringLiteral("Work"), QStringLiteral(" Job ")));
        QCOMPARE(tab.stored(),
                 QStringLiteral(
                     R"({"Home":[],"Job":[{"title":"git","password":""},{"title":"wiki","password":""}],"Mail":[]})"));
    }

    void renamingIsRefused_data()
    {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QStringList>("messages");
        // Only a clash with another category's name tells the user. The other three refusals are
        // silent, and every row must leave the stored text untouched.
        QTest::newRow("to another category's name") << "Work"
                                                    << "Home" << QStringList{QStringLiteral("vaultCategoryExists")};
        QTest::newRow("to a blank name") << "Work"
                                         << "  " << QStringList();
        QTest::newRow("to the same name") << "Work"
                                          << "Work" << QStringList();
        // "Gone" is not in the fixture's vault, standing for a category that a reload took away
        // while the tab still showed it.
        QTest::newRow("of a category a reload removed") << "Gone"
                                                        << "Other" << QStringList();
    }

    void renamingIsRefused()
    {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(QStringList, messages);
        VaultTabFixture tab(QStringLiteral(R"({"Home":[],"Work":[{"title":"git","password":""}]})"));
        const QString before = tab.stored();
        QVERIFY(!VaultCategoryOperations(tab.state).renameCategory(oldName, newName));
        QCOMPARE(tab.messageKeys(), messages);
        QCOMPARE(tab.stored(), before);
    }

    void renamingMovesTheLinksOfItsEntries()
    {
        VaultTabFixture tab(QStringLiteral(R"({"Work":[{"title":"git","password":"","totpId":"a"},)"
                                           R"({"title":"wiki","password":"","totpId":"b"}],"Home":[]})"),
                            {linkedAccount(QStringLiteral("a"), QStringLiteral("Work"), QStringLiteral("git")),
                             linkedAccount(QStringLiteral("b"), QStringLiteral("Work"), QStringLiteral("wiki"))});
        // Both accounts named Work and their own entry's title must now name Job with the same
        // titles.
        QVERIFY(VaultCategoryOperations(tab.state).renameCategory(QStringLiteral("Work"), QStringLiteral("Job")));
        QVERIFY(TotpStore::findById(QStringLiteral("a"))->isLinkedTo(QStringLiteral("Job"), QStringLiteral("git")));
        QVERIFY(TotpStore::findById(QStringLiteral("b"))->isLinkedTo(QStringLiteral("Job"), QStringLiteral("wiki")));
        // The second entry keeps both its place and its totpId after the rename.
        QCOMPARE(tab.state.category(u"Job")->entries.at(1).totpId(), QStringLiteral("b"));
    }

    void deletingRemovesTheCategoryAndUnlinksItsAccounts()
    {
        VaultTabFixture tab(
            QStringLiteral(R"({"Work":[{"title":"git","password":"","totpId":"a"},)"
                           R"({"title":"wiki","password":""},{"title":"mail","password":""}],"Home":[]})"),
            {linkedAccount(QStringLiteral("a"), QStringLiteral("Work"), QStringLiteral("git")),
             linkedAccount(QStringLiteral("b"), QStringLiteral("Work"), QStringLiteral("wiki")),
             linkedAccount(QStringLiteral("c"), QStringLiteral("Home"), QStringLiteral("bank"))});
        // Starts at -1 so the check below fails if the confirmation callback is never called.
        qsizetype askedCount = -1;
        VaultCategoryOperations(tab.state).deleteCategory(
            QStringLiteral("Work"), [&](const QString& name, qsizetype count, const VaultAnswer& answer) {
                QCOMPARE(name, QStringLiteral("Work"));
                askedCount = count;
                answer(true);
            });

        // The count is 3 because Work holds git, wiki and mail, whether or not each entry is
        // linked.
        QCOMPARE(askedCount, 3);
        QCOMPARE(tab.stored(), QStringLiteral(R"({"Home":[]})"));
        QVERIFY(!TotpStore::findById(QStringLiteral("a"))->isLinked());
        // Account b names Work/wiki even though the wiki entry has no totpId, so unlinking also
        // goes by category name, not only by the entries' totpId.
        QVERIFY(!TotpStore::findById(QStringLiteral("b"))->isLinked());
        // Account c names Home, so deleting Work leaves it linked.
        QVERIFY(TotpStore::findById(QStringLiteral("c"))->isLinked());
    }

    void linksThatCannotFollowUndoTheChange_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("rename") << false;
        QTest::newRow("delete") << true;
    }

    void linksThatCannotFollowUndoTheChange()
    {
        QFETCH(bool, remove);
        const QString vault = QStringLiteral(R"({"Work":[{"title":"git","password":"","totpId":"a"}],"Home":[]})");
        VaultTabFixture tab(vault, {linkedAccount(QStringLiteral("a"), QStringLiteral("Work"), QStringLiteral("git"))});
        // Every write under the "vault_totp" key now fails, so the accounts' side of the change
        // cannot be stored.
        tab.platform.keyValueStore().setFailingWrites(QStringLiteral("vault_totp"), true);
        VaultCategoryOperations operations(tab.state);

        if (remove) {
            operations.deleteCategory(QStringLiteral("Work"),
                                      [](const QString&, qsizetype, const VaultAnswer& answer) { answer(true); });
        } else {
            QVERIFY(!operations.renameCategory(QStringLiteral("Work"), QStringLiteral("Job")));
        }

        // For both a rename and a delete, the stored vault must end up byte for byte as loaded.
        QCOMPARE(tab.stored(), vault);
        // The tab's in-memory order is restored as well, not only the stored text.
        QCOMPARE(tab.categoryNames(), QStringList({QStringLiteral("Work"), QStringLiteral("Home")}));
        QVERIFY(TotpStore::findById(QStringLiteral("a"))->isLinkedTo(QStringLiteral("Work"), QStringLiteral("git")));
        // Exactly one error notice, the generic save failure, with no argument.
        QCOMPARE(tab.notices, QList<VaultNotice>({{VaultNotice::kSaveFailedKey, QString(), VaultNotice::Tone::Error}}));
    }

    // Each entry's link follows in a step of its own; a store that refuses any one of them leaves
    // no account naming an entry that is not stored so.
    void aChangeOfSeveralLinkedEntriesIsWholeOrNothing_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("rename") << false;
        QTest::newRow("delete") << true;
    }

    void aChangeOfSeveralLinkedEntriesIsWholeOrNothing()
    {
        QFETCH(bool, remove);
        const QString vault = QStringLiteral(R"({"Work":[{"title":"git","password":"","totpId":"a"},)"
                                             R"({"title":"wiki","password":"","totpId":"b"},)"
                                             R"({"title":"mail","password":"","totpId":"c"}],"Home":[]})");
        // Three linked entries, so the rename or delete needs three separate link steps, any one
        // of which the store may refuse.
        checkWholeOrNothing(
            vault,
            {linkedAccount(QStringLiteral("a"), QStringLiteral("Work"), QStringLiteral("git")),
             linkedAccount(QStringLiteral("b"), QStringLiteral("Work"), QStringLiteral("wiki")),
             linkedAccount(QStringLiteral("c"), QStringLiteral("Work"), QStringLiteral("mail"))},
            [remove](VaultTabFixture& tab) {
                VaultCategoryOperations operations(tab.state);
                if (remove)
                    operations.deleteCategory(QStringLiteral("Work"), [](const QString&, qsizetype,
                                                                         const VaultAnswer& answer) { answer(true); });
                else
                    static_cast<void>(operations.renameCategory(QStringLiteral("Work"), QStringLiteral("Job")));
            });
    }

    void aCancelledDeleteKeepsTheCategory()
    {
        VaultTabFixture tab(QStringLiteral(R"({"Work":[{"title":"git","password":""}]})"));
        VaultCategoryOperations(tab.state).deleteCategory(
            QStringLiteral("Work"), [](const QString&, qsizetype, const VaultAnswer& answer) { answer(false); });
        QCOMPARE(tab.stored(), QStringLiteral(R"({"Work":[{"title":"git","password":""}]})"));
    }

    void dropsInTheSingleList_data()
    {
        QTest::addColumn<int>("oldIndex");
        QTest::addColumn<int>("newIndex");
        QTest::addColumn<QString>("order");
        // newIndex counts drop slots in the old list. Slot 3 lies before D, so A is taken out and
        // put before D, giving B,C,A,D,E.
        QTest::newRow("first below the third") << 0 << 3 << "B,C,A,D,E";
        QTest::newRow("last to the top") << 4 << 0 << "E,A,B,C,D";
        // Slot 5 is just after the last of the five, so B goes to the end.
        QTest::newRow("onto the end") << 1 << 5 << "A,C,D,E,B";
        // Slot 6 is past the end and index 5 lies outside the list. Both rows leave the order
        // unchanged.
        QTest::newRow("beyond the end") << 1 << 6 << "A,B,C,D,E";
        QTest::newRow("from outside") << 5 << 0 << "A,B,C,D,E";
    }

    void dropsInTheSingleList()
    {
        QFETCH(int, oldIndex);
        QFETCH(int, newIndex);
        QFETCH(QString, order);
        VaultTabFixture tab(kFiveCategories);
        VaultCategoryOperations(tab.state).moveInList(oldIndex, newIndex);
        // Checks the tab's order.
        QCOMPARE(tab.categoryNames(), names(order));
        // Checks that the new first category is also first in the stored document, so the order
        // was written, not only shown.
        QCOMPARE(VaultDocument::fromText(tab.stored()).categories().at(0).name, names(order).at(0));
    }

    void dropsInTheColumns_data()
    {
        QTest::addColumn<bool>("oddColumn");
        QTest::addColumn<int>("oldIndex");
        QTest::addColumn<int>("newIndex");
        QTest::addColumn<QString>("order");
        // The even column is A,C,E. Moving its index 2 (E) to the top gives E,A,C, which
        // interleaved with B,D gives E,B,A,D,C.
        QTest::newRow("E to the top of the left column") << false << 2 << 0 << "E,B,A,D,C";
        // The odd column is B,D. Moving D to the top gives D,B, which interleaved with A,C,E gives
        // A,D,C,B,E.
        QTest::newRow("D to the top of the right column") << true << 1 << 0 << "A,D,C,B,E";
        // The odd column holds only two categories, so index 2 is outside it and nothing moves.
        QTest::newRow("outside the column") << true << 2 << 0 << "A,B,C,D,E";
    }

    void dropsInTheColumns()
    {
        QFETCH(bool, oddColumn);
        QFETCH(int, oldIndex);
        QFETCH(int, newIndex);
        QFETCH(QString, order);
        VaultTabFixture tab(kFiveCategories);
        VaultCategoryOperations operations(tab.state);
        if (oddColumn)
            operations.moveInOddColumn(oldIndex, newIndex);
        else
            operations.moveInEvenColumn(oldIndex, newIndex);
        QCOMPARE(tab.categoryNames(), names(order));
    }

    void anOrderFromBeforeAMergeKeepsTheMergedCategories()
    {
        VaultTabFixture tab(QStringLiteral(R"({"A":[],"B":[]})"));
        // The store now holds a category "New" that the tab, loaded with A and B, has not seen.
        tab.platform.keyValueStore().setString(VaultTabFixture::kVaultKey,
                                               QStringLiteral(R"({"A":[],"B":[],"New":[]})"));
        VaultCategoryOperations(tab.state).applyOrder({QStringLiteral("B"), QStringLiteral("A")});
        // The order lists only B and A, yet New is kept, after the names the order does list.
        QCOMPARE(tab.stored(), QStringLiteral(R"({"B":[],"A":[],"New":[]})"));
    }

    void pinningMovesACategoryFirst()
    {
        VaultTabFixture tab(kFiveCategories);
        VaultCategoryOperations operations(tab.state);
        // Write count before pinning, to show that pinning the category already first writes
        // nothing.
        const int writes = tab.platform.keyValueStore().writeCount();
        // pinFirst returns true for a category that is already first, without a write.
        QVERIFY(operations.pinFirst(QStringLiteral("A")));
        QCOMPARE(tab.platform.keyValueStore().writeCount(), writes);

        QVERIFY(operations.pinFirst(QStringLiteral("D")));
        QCOMPARE(tab.categoryNames(), names(QStringLiteral("D,A,B,C,E")));
        // Pinning a name that is not in the vault returns false.
        QVERIFY(!operations.pinFirst(QStringLiteral("Gone")));
    }

    void reorderingNeedsAnEmptySearch()
    {
        // A search of only spaces counts as empty and allows reordering; any search text does not.
        QVERIFY(VaultCategoryOperations::canReorderCategories(QStringLiteral("  ")));
        QVERIFY(!VaultCategoryOperations::canReorderCategories(QStringLiteral(" git")));
    }
};

} // namespace test_vault_category_operations

QUILLBOX_TEST_GUILESS_MAIN(test_vault_category_operations::TestVaultCategoryOperations)
#include "test_vault_category_operations.moc"
