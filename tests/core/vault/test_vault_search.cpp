/*
 * Tests VaultSearch on small fixed vaults and on a large generated one. Each test hands a category
 * list to setCategories, then calls filter with a query; the result is either empty (no filtering,
 * for a blank query) or a list of hits, each naming a category index and entry positions within
 * it. The helper shown turns those hits back into lines, so each expectation is a readable list.
 * The later tests cover prepare, prepareInBackground and isPrepared: a prepared state survives
 * setting the same unchanged list, and is dropped when the list changes.
 */
#include "core/search/quick_search_query.h"
#include "core/vault/vault_search.h"
#include "platform/work_pool.h"
#include "test_program.h"

#include <QTest>
#include <QThreadPool>
#include <algorithm>

namespace test_vault_search {

using namespace Qt::StringLiterals;

namespace {

// Every entry gets the same four members, with an empty password unless one is given. Only the
// Bank entry carries text outside the searched fields.
VaultEntry entry(const QString& title, const QString& description, const QString& password = {})
{
    return VaultEntry{{VaultEntry::kTitle, title},
                      {VaultEntry::kPassword, password},
                      {VaultEntry::kDescription, description},
                      {VaultEntry::kUpdatedTime, QStringLiteral("2026-01-01T10:00:00.000")}};
}

// "Category: title, title" for every category with hits.
QStringList shown(const QList<VaultCategory>& categories, const std::optional<QList<VaultSearch::Hits>>& hits)
{
    QStringList lines;
    // An empty optional from filter means nothing is filtered out, so it becomes one marker line
    // that a row can expect like any other.
    if (!hits)
        return {QStringLiteral("<everything>")};
    // A Hits value indexes into the same categories list that was set, so the list passed here
    // must be that one. Lines keep filter's order, so each comparison also checks the order of
    // categories and entries. For example, hits {category 0, entries 0 and 1} on the first fixture
    // give "Mail: Home, Work".
    for (const VaultSearch::Hits& found : *hits) {
        QStringList titles;
        for (const qsizetype position : found.entries)
            titles.append(categories.at(found.category).entries.at(position).title());
        lines.append(categories.at(found.category).name + u": "_s + titles.join(u", "_s));
    }
    return lines;
}

} // namespace

class TestVaultSearch : public QObject
{
    Q_OBJECT

private slots:
    void matchesCategoryTitleAndDescriptionOnly_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("empty") << u""_s << QStringList{u"<everything>"_s};
        QTest::newRow("spaces only") << u"   "_s << QStringList{u"<everything>"_s};
        // Neither Mail entry has "mail" in its own texts; the category name alone brings in both.
        QTest::newRow("category name matches all its entries") << u"mail"_s << QStringList{u"Mail: Home, Work"_s};
        QTest::newRow("title") << u"steam"_s << QStringList{u"Games: Steam"_s};
        QTest::newRow("description") << u"recovery"_s << QStringList{u"Mail: Work"_s};
        QTest::newRow("letter case aside") << u"STEAM"_s << QStringList{u"Games: Steam"_s};
        // Terms are combined with "and", and each may match a different field: "mail" matches
        // through the category name, "recovery" through Work's description.
        QTest::newRow("every term, each in any field") << u"mail recovery"_s << QStringList{u"Mail: Work"_s};
        QTest::newRow("a term that matches nothing ends it") << u"mail zzz"_s << QStringList{};
        // The quoted phrase must appear whole, letter case aside. Bank's "Old phone" has it, but
        // Home's "old account, phone number" has only the two words apart, as the next row shows.
        QTest::newRow("a quoted phrase is one term") << u"\"old phone\""_s << QStringList{u"Bank: Main"_s};
        QTest::newRow("the phrase's words apart match more")
            << u"old phone"_s << QStringList{u"Mail: Home"_s, u"Bank: Main"_s};
        QTest::newRow("no hits") << u"nothing-like-this"_s << QStringList{};
        // The query text appears only in Bank's password member, which the search never looks at.
        QTest::newRow("text only in the cipher text") << u"qz9x7cipher"_s << QStringList{};
        QTest::newRow("a capital beyond ASCII") << u"ärzte"_s << QStringList{u"Health: Ärztekammer"_s};
        QTest::newRow("lower-case beyond ASCII, asked in capitals") << u"CAFÉ DÉJÀ"_s << QStringList{u"Health: café"_s};
        // The title ends in an unpaired UTF-16 surrogate, and a match on its leading letters must
        // still be found.
        QTest::newRow("a title held in UTF-16") << u"lone"_s << QStringList{u"Health: Lone\xD800"_s};
        QTest::newRow("digits and signs") << u"X-19"_s << QStringList{u"Games: Router x-19"_s};
        QTest::newRow("a digit the title lacks") << u"x-18"_s << QStringList{};
    }

    void matchesCategoryTitleAndDescriptionOnly()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const QList<VaultCategory> categories{
            {QStringLiteral("Mail"),
             {entry(QStringLiteral("Home"), QStringLiteral("old account, phone number")),
              entry(QStringLiteral("Work"), QStringLiteral("recovery codes inside"))}},
            {QStringLiteral("Bank"),
             {entry(QStringLiteral("Main"), QStringLiteral("Old phone"), QStringLiteral("AAqz9x7cipherBB=="))}},
            {QStringLiteral("Games"), {entry(QStringLiteral("Steam"), QString()), entry(u"Router x-19"_s, QString())}},
            {QStringLiteral("Health"),
             {entry(QStringLiteral("Ärztekammer"), QString()), entry(QStringLiteral("café"), QStringLiteral("déjà vu")),
              entry(u"Lone"_s + QChar(0xD800), QString())}},
        };
        VaultSearch search;
        search.setCategories(categories);
        QCOMPARE(shown(categories, search.filter(query)), expected);
    }

    // After "w" and "wo" narrow the hits to Work, "m" does not extend the last query, so the
    // search must look at every entry again: Home returns because the category name Mail matches.
    void typingOnNarrowsAndDeletingWidensAgain()
    {
        const QList<VaultCategory> categories{
            {QStringLiteral("Mail"),
             {entry(QStringLiteral("Home"), QString()), entry(QStringLiteral("Work"), QString())}}};
        VaultSearch search;
        search.setCategories(categories);
        QCOMPARE(shown(categories, search.filter(QStringLiteral("w"))), QStringList{u"Mail: Work"_s});
        QCOMPARE(shown(categories, search.filter(QStringLiteral("wo"))), QStringList{u"Mail: Work"_s});
        QCOMPARE(shown(categories, search.filter(QStringLiteral("m"))), QStringList{u"Mail: Home, Work"_s});
    }

    // A large vault is searched in parts beside the window's thread: the hits are what one pass
    // over every entry finds, in the same order, whether typing on, deleting or starting anew, and
    // a category whose entries lie in two parts is still one category of hits.
    void aLargeVaultFindsWhatOnePassFinds()
    {
        static const QStringList words{u"mail"_s, u"Bank"_s, u"shop"_s, u"cloud"_s, u"Forum"_s, u"game"_s, u"café"_s};
        QList<VaultCategory> categories;
        // The sizes include a one-entry and an empty category between large ones, and
        // categories.size() makes each name unique, e.g. "mail 0", "Bank 1", "shop 2", "cloud 3",
        // "Forum 4".
        for (const qsizetype size : {3000, 1, 5000, 0, 4200}) {
            VaultCategory category{words.at(categories.size() % words.size()) + u" %1"_s.arg(categories.size()), {}};
            // Title and description words cycle through the list at different strides. For e = 2
            // in the 3000-entry category, the title is "café account 2" (index 6) and the
            // description is "login for mail" (3010 % 7 = 0).
            for (qsizetype e = 0; e < size; ++e)
                category.entries.append(entry(words.at((e * 3) % words.size()) + u" account %1"_s.arg(e),
                                              u"login for "_s + words.at((e * 5 + size) % words.size())));
            categories.append(category);
        }
        VaultSearch search;
        search.setCategories(categories);
        // The queries extend, then delete back ("bank 1" to "ba"), then start anew ("12", "é"),
        // and end with one that matches nothing.
        for (const QString& query : {u"b"_s, u"ba"_s, u"bank 1"_s, u"ba"_s, u"12"_s, u"é"_s, u"mail 30"_s, u"shop"_s,
                                     u"account"_s, u"zzz"_s}) {
            QStringList expected;
            // The reference pass uses the same tokenizer, lowering and term match as the search. A
            // difference can then only come from splitting the work into parts, merging the
            // results, or reusing earlier hits.
            const QStringList terms = QuickSearchQuery::lowered(QuickSearchQuery::tokenize(query));
            for (const VaultCategory& category : std::as_const(categories)) {
                QStringList titles;
                for (const VaultEntry& found : category.entries) {
                    const SearchableEntry searchable =
                        SearchableEntry::lowered(category.name, found.title(), found.value(VaultEntry::kDescription));
                    if (std::all_of(terms.cbegin(), terms.cend(), [&](const QString& term) {
                            return QuickSearchQuery::matchesTerm(searchable, term);
                        }))
                        titles.append(found.title());
                }
                // Categories without hits are left out, just as shown never prints a category that
                // filter did not name.
                if (!titles.isEmpty())
                    expected.append(category.name + u": "_s + titles.join(u", "_s));
            }
            QCOMPARE(shown(categories, search.filter(query)), expected);
        }
    }

    // The list set again after a change made in place through the caller's copy is searched anew;
    // the same list again, unchanged, keeps what was prepared.
    void aListChangedInPlaceIsSearchedAnew()
    {
        QList<VaultCategory> categories{{QStringLiteral("Mail"), {entry(QStringLiteral("Home"), QString())}}};
        VaultSearch search;
        search.setCategories(categories);
        // Setting the identical list right after preparing must not discard the prepared texts.
        search.prepare();
        search.setCategories(categories);
        QVERIFY(search.isPrepared());
        // The caller's list is changed in place and set again. "work" must now be found and "home"
        // must not, so the texts prepared for the old title cannot be kept.
        categories[0].entries[0].setValue(VaultEntry::kTitle, QStringLiteral("Work"));
        search.setCategories(categories);
        QCOMPARE(shown(categories, search.filter(QStringLiteral("work"))), QStringList{u"Mail: Work"_s});
        QCOMPARE(shown(categories, search.filter(QStringLiteral("home"))), QStringList{});
    }

    // Texts prepared ahead are dropped with their categories, also before any query.
    void searchesTheCategoriesSetLast()
    {
        const QList<VaultCategory> before{{QStringLiteral("Mail"), {entry(QStringLiteral("Home"), QString())}}};
        const QList<VaultCategory> after{{QStringLiteral("Bank"), {entry(QStringLiteral("Main"), QString())}}};
        VaultSearch search;
        search.setCategories(before);
        search.prepare();
        QVERIFY(search.isPrepared());
        // Replacing the categories drops the prepared texts even though no query has run in
        // between.
        search.setCategories(after);
        QVERIFY(!search.isPrepared());
        // "ma" would also match Mail, so only Bank shows that the earlier list is gone.
        QCOMPARE(shown(after, search.filter(QStringLiteral("ma"))), QStringList{u"Bank: Main"_s});
        QCOMPARE(shown(after, search.filter(QStringLiteral("home"))), QStringList{});
    }

    // Prepared on the app's pool, the texts are taken in on this thread; those of categories set
    // anew meanwhile are dropped.
    void textsPreparedInBackgroundAreTakenInUnlessTheCategoriesChanged()
    {
        const QList<VaultCategory> before{{QStringLiteral("Mail"), {entry(QStringLiteral("Home"), QString())}}};
        const QList<VaultCategory> after{{QStringLiteral("Bank"), {entry(QStringLiteral("Main"), QString())}}};
        QObject context;
        VaultSearch search;
        search.setCategories(before);
        // The preparation runs on the pool and is handed back through context. Right after the
        // call it is not yet taken in, and QTRY_VERIFY spins the event loop until it is.
        search.prepareInBackground(&context);
        QVERIFY(!search.isPrepared());
        QTRY_VERIFY(search.isPrepared());
        QCOMPARE(shown(before, search.filter(QStringLiteral("home"))), QStringList{u"Mail: Home"_s});

        // A preparation for after is started, then before is set again while it runs.
        search.setCategories(after);
        search.prepareInBackground(&context);
        search.setCategories(before);
        // Waiting for the pool guarantees the work has finished, and processEvents delivers its
        // hand-back. The result for after must then be refused, so before stays unprepared and
        // "main" finds nothing.
        WorkPool::instance().waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!search.isPrepared());
        QCOMPARE(shown(before, search.filter(QStringLiteral("main"))), QStringList{});
    }
};

} // namespace test_vault_search

QUILLBOX_TEST_GUILESS_MAIN(test_vault_search::TestVaultSearch)
#include "test_vault_search.moc"
