/*
 * Tests the quick-search helpers: QuickSearchQuery::tokenize splits typed text into terms, and
 * matchesTerm looks for one term inside the lower-cased fields of a SearchableEntry.
 * filterProgressive applies the terms one after another, each to the survivors of the previous
 * one. QuickSearchFilter returns the indices of the hits and reuses earlier results while a query
 * grows. itemsAt turns those indices back into items. The keystroke tests require the incremental
 * filter to give the same answer as a fresh filterProgressive for any sequence of queries.
 */
#include "core/search/quick_search_filter.h"
#include "core/search/quick_search_query.h"
#include "test_program.h"

#include <QtTest>

namespace test_quick_search_query {

namespace {

// Indices 0 to 5 are used in the index lists below; for example "mail" hits indices 0, 1, 4 and 5.
const QStringList kTitles{QStringLiteral("Work Mail"),      QStringLiteral("Home Mail"), QStringLiteral("gitlab"),
                          QStringLiteral("GitHub at work"), QStringLiteral("Mailbox"),   QStringLiteral("git mail")};

// Only the title is lower-cased, so a match depends on the term arriving in lower case.
bool titleContains(const QString& title, const QString& term)
{
    return title.toLower().contains(term);
}

} // namespace

class TestQuickSearchQuery : public QObject
{
    Q_OBJECT

private slots:
    void tokenize_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("terms");

        QTest::newRow("empty") << QString() << QStringList();
        // Terms are split only at spaces, and empty pieces between runs of spaces are dropped.
        QTest::newRow("runs of spaces around and between")
            << QStringLiteral("   mail    work  ") << QStringList{QStringLiteral("mail"), QStringLiteral("work")};
        QTest::newRow("quoted words are one term")
            << QStringLiteral("\"my bank\"") << QStringList{QStringLiteral("my bank")};
        QTest::newRow("unclosed quote runs to the end")
            << QStringLiteral("mail \"work stuff") << QStringList{QStringLiteral("mail"), QStringLiteral("work stuff")};
        // A quote toggles grouping and is itself removed, so the quoted space joins "ab" and
        // "cdef" into one term.
        QTest::newRow("quotes inside a word join without splitting")
            << QStringLiteral("ab\" cd\"ef") << QStringList{QStringLiteral("ab cdef")};
        // After trimming, the input is an empty pair, a quoted single space and an unclosed quote;
        // a term made only of spaces is dropped.
        QTest::newRow("only quotes and spaces") << QStringLiteral(" \"\" \" \" \"") << QStringList();
        // Spaces inside quotes stay when the term also holds other characters.
        QTest::newRow("quoted spaces beside a word are kept")
            << QStringLiteral("\" a\"") << QStringList{QStringLiteral(" a")};
        QTest::newRow("empty quotes give no term") << QStringLiteral("\"\" \"\"") << QStringList();
        QTest::newRow("case is kept") << QStringLiteral("GitHub") << QStringList{QStringLiteral("GitHub")};
        // Only the outer white space is trimmed; a tab inside the text stays part of a term.
        QTest::newRow("tabs are not separators")
            << QStringLiteral("a\tb c") << QStringList{QStringLiteral("a\tb"), QStringLiteral("c")};
        QTest::newRow("outer white space is trimmed")
            << QStringLiteral("\t\nmail\n") << QStringList{QStringLiteral("mail")};
        // Pasted text often begins with a byte-order mark.
        QTest::newRow("byte-order mark is trimmed as white space")
            << QStringLiteral("\uFEFFmail \uFEFF") << QStringList{QStringLiteral("mail")};
    }

    void tokenize()
    {
        QFETCH(QString, query);
        // QTEST compares the result with the "terms" column of the current row.
        QTEST(QuickSearchQuery::tokenize(query), "terms");
    }

    void matchesTerm_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("matches");

        // An empty term matches every entry.
        QTest::newRow("empty term") << QString() << true;
        QTest::newRow("in category") << QStringLiteral("ork") << true;
        QTest::newRow("in title") << QStringLiteral("hub") << true;
        QTest::newRow("in description") << QStringLiteral("2fa") << true;
        QTest::newRow("a whole field") << QStringLiteral("github") << true;
        QTest::newRow("at the end of a field") << QStringLiteral("fa") << true;
        // A term has to fit inside a single field; running past the end of "2fa" fails.
        QTest::newRow("cut off at the end of a field") << QStringLiteral("fab") << false;
        QTest::newRow("first letter found, the rest differs") << QStringLiteral("ht") << false;
        QTest::newRow("longer than any field") << QStringLiteral("with 2fa and more") << false;
        // Fields are not joined, so a term spanning category and title does not match.
        QTest::newRow("spanning two fields") << QStringLiteral("workgithub") << false;
        QTest::newRow("nowhere") << QStringLiteral("bank") << false;
    }

    void matchesTerm()
    {
        QFETCH(QString, term);
        // lowered stores category, title and description in lower case, which is why the
        // lower-case terms above match "GitHub" and "2FA".
        const SearchableEntry entry =
            SearchableEntry::lowered(QStringLiteral("Work"), QStringLiteral("GitHub"), QStringLiteral("with 2FA"));
        QTEST(QuickSearchQuery::matchesTerm(entry, term), "matches");
    }

    void filterProgressive_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles");

        // A query with no terms returns nothing, not every item.
        QTest::newRow("no terms give nothing") << QStringLiteral("  \"\" ") << QStringList();
        QTest::newRow("every term must match")
            << QStringLiteral("work mail") << QStringList{QStringLiteral("Work Mail")};
        QTest::newRow("order of input kept")
            << QStringLiteral("mail") << QStringList{QStringLiteral("Work Mail"), QStringLiteral("Home Mail")};
        // Terms are lower-cased before matching, so a capitalised term finds lower-case fields.
        QTest::newRow("capital term finds lower-case title")
            << QStringLiteral("GITLAB") << QStringList{QStringLiteral("gitlab")};
        QTest::newRow("quoted phrase") << QStringLiteral("\"home mail\"") << QStringList{QStringLiteral("Home Mail")};
        // The password field is never searched, so text found only in the cipher values gives no
        // hits.
        QTest::newRow("letters only in the cipher text find nothing") << QStringLiteral("Zq9") << QStringList();
    }

    void filterProgressive()
    {
        QFETCH(QString, query);

        struct Entry
        {
            SearchableEntry searchable;
            QString password;
        };
        const QList<Entry> entries{
            {SearchableEntry::lowered(QStringLiteral("Work"), QStringLiteral("Work Mail"), QString()),
             QStringLiteral("AAZq9xw==")},
            {SearchableEntry::lowered(QStringLiteral("Private"), QStringLiteral("Home Mail"), QString()),
             QStringLiteral("BBZq9yw==")},
            {SearchableEntry::lowered(QStringLiteral("Dev"), QStringLiteral("gitlab"), QStringLiteral("ci")),
             QStringLiteral("CCZq9zw==")},
        };

        const QList<Entry> found = QuickSearchQuery::filterProgressive(
            entries, QuickSearchQuery::tokenize(query), [](const Entry& entry, const QString& term) {
                return QuickSearchQuery::matchesTerm(entry.searchable, term);
            });

        QStringList foundTitles;
        for (const Entry& entry : found)
            foundTitles << entry.searchable.title;
        QFETCH(QStringList, titles);
        // The expected titles are lowered because the searchable entries keep their title in lower
        // case.
        for (QString& title : titles)
            title = title.toLower();
        QCOMPARE(foundTitles, titles);
    }

    void filteringStopsAtTheFirstEmptyResult()
    {
        int calls = 0;
        const QList<int> items{1, 2, 3};
        const QList<int> found = QuickSearchQuery::filterProgressive(
            items, QStringList{QStringLiteral("none"), QStringLiteral("ANY")}, [&calls](int, const QString& term) {
                ++calls;
                // The predicate gets "any" here because filterProgressive lower-cases "ANY" before
                // passing it on.
                return term == QLatin1String("any");
            });

        QVERIFY(found.isEmpty());
        QCOMPARE(calls, 3);
    }

    void laterTermsSeeOnlySurvivors()
    {
        QList<QString> seenBySecondTerm;
        const QList<int> found = QuickSearchQuery::filterProgressive(
            QList<int>{1, 2, 3, 4}, QStringList{QStringLiteral("Even"), QStringLiteral("big")},
            [&](int item, const QString& term) {
                // "Even" arrives lower-cased; it keeps 2 and 4, and only those reach the second
                // term.
                if (term == QLatin1String("even"))
                    return item % 2 == 0;
                seenBySecondTerm << QString::number(item);
                return item > 2;
            });

        QCOMPARE(found, QList<int>{4});
        QCOMPARE(seenBySecondTerm, (QList<QString>{QStringLiteral("2"), QStringLiteral("4")}));
    }

    // Whatever was typed before, every keystroke answers what a fresh filter over all items would.
    void keystrokesAnswerAsAFreshFilter_data()
    {
        QTest::addColumn<QStringList>("queries");
        QTest::newRow("typing on") << QStringList{QStringLiteral("g"), QStringLiteral("gi"), QStringLiteral("git"),
                                                  QStringLiteral("gitl")};
        QTest::newRow("a new term") << QStringList{QStringLiteral("mail"), QStringLiteral("mail "),
                                                   QStringLiteral("mail w"), QStringLiteral("mail wo")};
        QTest::newRow("backspace widens")
            << QStringList{QStringLiteral("gitl"), QStringLiteral("git"), QStringLiteral("gi")};
        QTest::newRow("an earlier term changed")
            << QStringList{QStringLiteral("work mail"), QStringLiteral("home mail"), QStringLiteral("mail")};
        QTest::newRow("a shorter term inside the old one")
            << QStringList{QStringLiteral("mail"), QStringLiteral("ail"), QStringLiteral("box")};
        QTest::newRow("quote opened and closed")
            << QStringList{QStringLiteral("\"git"), QStringLiteral("\"git m"), QStringLiteral("\"git ma\""),
                           QStringLiteral("\"git ma\" x")};
        QTest::newRow("after no terms and after no hits")
            << QStringList{QString(),           QStringLiteral("zz"), QStringLiteral("zzz"),
                           QStringLiteral("z"), QStringLiteral("  "), QStringLiteral("MAIL")};
    }

    void keystrokesAnswerAsAFreshFilter()
    {
        QFETCH(QStringList, queries);
        QuickSearchFilter filter(kTitles, &titleContains);
        for (const QString& query : queries) {
            const QStringList terms = QuickSearchQuery::tokenize(query);
            // itemsAt maps the filter's indices back to titles, so the incremental result is
            // checked against a fresh filter on every keystroke.
            QCOMPARE(QuickSearchQuery::itemsAt(kTitles, filter.filter(terms)),
                     QuickSearchQuery::filterProgressive(kTitles, terms, &titleContains));
        }
    }

    void aGrowingQueryTriesOnlyThePreviousHitsWithTheNewTerms()
    {
        QStringList tried;
        QuickSearchFilter filter(kTitles, [&tried](const QString& title, const QString& term) {
            tried << title + u':' + term;
            return titleContains(title, term);
        });
        // "Mai" reaches the predicate lower-cased, since titleContains lowers only the title, and
        // it hits indices 0, 1, 4 and 5.
        QCOMPARE(filter.filter({QStringLiteral("Mai")}), (QList<qsizetype>{0, 1, 4, 5}));

        tried.clear();
        QCOMPARE(filter.filter({QStringLiteral("mail"), QStringLiteral("h")}), QList<qsizetype>{1});
        // "mail" extends the earlier "mai", so only its four hits are tried, not all six titles;
        // "h" is then tried on the four survivors of "mail".
        QCOMPARE(tried, (QStringList{QStringLiteral("Work Mail:mail"), QStringLiteral("Home Mail:mail"),
                                     QStringLiteral("Mailbox:mail"), QStringLiteral("git mail:mail"),
                                     QStringLiteral("Work Mail:h"), QStringLiteral("Home Mail:h"),
                                     QStringLiteral("Mailbox:h"), QStringLiteral("git mail:h")}));

        tried.clear();
        QCOMPARE(filter.filter({QStringLiteral("mail"), QStringLiteral("ho")}), QList<qsizetype>{1});
        // Both terms of the previous query are prefixes of the new ones and that query left only
        // index 1, so only Home Mail is tried with "ho".
        QCOMPARE(tried, QStringList{QStringLiteral("Home Mail:ho")});
    }
};

} // namespace test_quick_search_query

QUILLBOX_TEST_GUILESS_MAIN(test_quick_search_query::TestQuickSearchQuery)
#include "test_quick_search_query.moc"
