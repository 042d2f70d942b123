/*
 * Checks the password security report: how fixed counts become a score, label, colour and
 * recommendation text, and how SecurityAnalysis turns vault entries into counts, an average age
 * and lists of issues. Entries are built with passwords encrypted under the session's vault key
 * and with change times counted back from a fixed moment, so every age is known in whole days. One
 * test runs the analysis in zero-length slices and compares the result with a single pass. The
 * last tests drive SecurityAnalyzer over a vault kept in the fixture's key-value store and watch
 * its published and finished signals.
 */
#include "core/crypto/encryption_service.h"
#include "core/l10n/app_localizations_lookup.h"
#include "core/security/security_analysis.h"
#include "core/security/security_analyzer.h"
#include "core/vault/vault_repository.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QtTest>

// The report types and the optional text are registered so QTest data columns, QFETCH and
// QVariant::value can carry them.
Q_DECLARE_METATYPE(SecurityCounts)
Q_DECLARE_METATYPE(SecurityReport)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace test_security_analysis {

namespace {

// Fixed clock for every analysis here, so ages do not depend on when the tests run.
const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0));

// An entry with a password encrypted under the session's key (the empty text stays empty), changed
// `daysAgo` days before kNow.
VaultEntry entry(const QString& title, const QString& password, int daysAgo)
{
    return VaultEntry{{VaultEntry::kTitle, title},
                      {VaultEntry::kPassword, EncryptionService::encryptPassword(password)},
                      {VaultEntry::kUpdatedTime, kNow.addDays(-daysAgo).toString(Qt::ISODateWithMs)}};
}

// Lets rows pass plain literals as titles, decoded as UTF-8.
VaultEntry entry(const char* title, const QString& password, int daysAgo)
{
    return entry(QString::fromUtf8(title), password, daysAgo);
}

// Unique strong, medium and weak passwords by number.
QString strong(int n)
{
    // Equal numbers give equal texts, which is how rows model a reused password, and different
    // numbers never collide.
    return QStringLiteral("Strong-Pass-%1!x").arg(n);
}
QString medium(int n)
{
    return QStringLiteral("medium%1ab").arg(n);
}
QString weak(int n)
{
    return QStringLiteral("w%1").arg(n);
}

// Analyzes the entries as one category named Work under the key the session holds at call time;
// that category name shows up in each issue.
SecurityReport analyze(const QList<VaultEntry>& entries)
{
    return SecurityAnalysis::analyze({VaultCategory{QStringLiteral("Work"), entries}}, kNow,
                                     EncryptionService::vaultKeyCopy());
}

// Reduces issues to their type strings so tests can compare the order of the attention list.
QStringList types(const QList<PasswordIssue>& issues)
{
    QStringList result;
    for (const PasswordIssue& issue : issues)
        result.append(issue.issueType);
    return result;
}

} // namespace

class TestSecurityAnalysis : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before every test function, and m_platform is shared across them, so each
    // test starts from key 'k' and with no stored vault.
    void init()
    {
        m_platform.useVaultKey('k');
        m_platform.keyValueStore().remove(VaultDocument::kStorageKey);
    }

    void scoreLabelAndColour_data()
    {
        QTest::addColumn<SecurityCounts>("counts");
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("colour");

        const QColor green(0xFF4CAF50), orange(0xFFF57C00), red(0xFFF44336);
        // Takes arguments in the order total, weak, medium, strong, reused, old, which the rows
        // below follow, while the designated initializers must keep the struct's declaration
        // order.
        auto counts = [](qint64 total, qint64 weak, qint64 medium, qint64 strong, qint64 reused, qint64 old) {
            return SecurityCounts{
                .weak = weak, .reused = reused, .old = old, .total = total, .strong = strong, .medium = medium};
        };
        // The rows pin the label bands: 80 gives Excellent and 79 Good, 60 gives Good and 59 Fair;
        // green goes with Excellent, orange with Good, and red with Fair and with the empty
        // vault's Poor at score 0.
        QTest::newRow("empty vault") << counts(0, 0, 0, 0, 0, 0) << 0 << QStringLiteral("Poor") << red;
        QTest::newRow("weak, medium, shared strong")
            << counts(10, 2, 2, 6, 3, 0) << 87 << QStringLiteral("Excellent") << green;
        QTest::newRow("old only, bonus one half rounds up")
            << counts(20, 0, 15, 5, 0, 12) << 91 << QStringLiteral("Excellent") << green;
        QTest::newRow("all weak, none alike") << counts(3, 3, 0, 0, 0, 0) << 88 << QStringLiteral("Excellent") << green;
        QTest::newRow("weak and medium in pairs")
            << counts(20, 10, 10, 0, 20, 0) << 45 << QStringLiteral("Fair") << red;
        QTest::newRow("strong and old, capped at 100")
            << counts(1, 0, 0, 1, 0, 1) << 100 << QStringLiteral("Excellent") << green;
        QTest::newRow("80") << counts(10, 5, 5, 0, 0, 0) << 80 << QStringLiteral("Excellent") << green;
        QTest::newRow("79") << counts(10, 4, 1, 5, 3, 0) << 79 << QStringLiteral("Good") << orange;
        QTest::newRow("60") << counts(20, 5, 15, 0, 10, 0) << 60 << QStringLiteral("Good") << orange;
        QTest::newRow("59") << counts(20, 5, 5, 10, 11, 0) << 59 << QStringLiteral("Fair") << red;
        QTest::newRow("old beyond ten counts ten")
            << counts(30, 0, 30, 0, 0, 25) << 90 << QStringLiteral("Excellent") << green;
        QTest::newRow("strong share below a quarter")
            << counts(20, 0, 16, 4, 0, 0) << 100 << QStringLiteral("Excellent") << green;
    }

    // Each row checks the whole chain: the score from the counts, then the label and colour from
    // that score, so a wrong score fails before the label is compared.
    void scoreLabelAndColour()
    {
        QFETCH(SecurityCounts, counts);
        QFETCH(int, score);
        QCOMPARE(SecurityReport::scoreOf(counts), score);
        QFETCH(QString, label);
        QCOMPARE(SecurityReport::scoreLabel(score, *m_english), label);
        QFETCH(QColor, colour);
        QCOMPARE(SecurityReport::scoreColor(score), colour);
    }

    void recommendation_data()
    {
        QTest::addColumn<SecurityCounts>("counts");
        QTest::addColumn<QString>("text");

        // The rows fix the wording: old passwords never change the text, the weak count takes
        // singular or plural, and the reuse advice is joined with "and" or stands alone.
        QTest::newRow("nothing to do") << SecurityCounts{.total = 4, .strong = 4}
                                       << QStringLiteral("Your passwords are secure! Keep up the good work.");
        QTest::newRow("old passwords add nothing")
            << SecurityCounts{.old = 3, .total = 4, .strong = 4}
            << QStringLiteral("Your passwords are secure! Keep up the good work.");
        QTest::newRow("one weak") << SecurityCounts{.weak = 1, .total = 4} << QStringLiteral("Update 1 weak password");
        QTest::newRow("two weak and reuse")
            << SecurityCounts{.weak = 2, .reused = 2, .total = 4}
            << QStringLiteral("Update 2 weak passwords and avoid reusing passwords across multiple accounts");
        QTest::newRow("only reuse") << SecurityCounts{.reused = 2, .total = 4}
                                    << QStringLiteral("avoid reusing passwords across multiple accounts");
    }

    void recommendation()
    {
        QFETCH(SecurityCounts, counts);
        QFETCH(QString, text);
        QCOMPARE(SecurityReport::recommendationText(counts, *m_english), text);
    }

    // No categories at all must give zero counts, a score of 0 and an average age of 0, although
    // there are no entries to divide by.
    void emptyVaultReportsNothing()
    {
        const SecurityReport report = SecurityAnalysis::analyze({}, kNow, EncryptionService::vaultKeyCopy());
        QCOMPARE(report.counts, SecurityCounts{});
        QCOMPARE(report.averageAge, qint64(0));
        QCOMPARE(report.score, 0);
        QVERIFY(report.attention.isEmpty());
    }

    void countsEntries_data()
    {
        QTest::addColumn<QList<VaultEntry>>("entries");
        QTest::addColumn<SecurityCounts>("counts");
        QTest::addColumn<qint64>("averageAge");

        // An empty password counts as weak and is never grouped as reused; it adds no age, so the
        // average is 10 days over three entries, 10 / 3 = 3 in integer division.
        QTest::newRow("empty password: weak, no age, no reuse")
            << QList{entry("a", QString(), 10), entry("b", QString(), 10), entry("c", strong(1), 10)}
            << SecurityCounts{.weak = 2, .total = 3, .strong = 1} << qint64(3);
        // Old means more than 90 days, and the average (91 + 90) / 2 truncates to 90.
        QTest::newRow("91 days is old, 90 is not") << QList{entry("a", strong(1), 91), entry("b", strong(2), 90)}
                                                   << SecurityCounts{.old = 1, .total = 2, .strong = 2} << qint64(90);
        // Every entry that shares a password counts toward reused, 3 + 2 = 5, while strong(2),
        // used once, does not.
        QTest::newRow("three and two alike: reused 5, a single one is not")
            << QList{entry("a", strong(1), 1), entry("b", strong(1), 1), entry("c", strong(1), 1),
                     entry("d", medium(1), 1), entry("e", medium(1), 1), entry("f", strong(2), 1)}
            << SecurityCounts{.reused = 5, .total = 6, .strong = 4, .medium = 2} << qint64(1);
        QTest::newRow("a shared weak password counts twice")
            << QList{entry("a", weak(1), 0), entry("b", weak(1), 0)}
            << SecurityCounts{.weak = 2, .reused = 2, .total = 2} << qint64(0);
        // A change time after kNow gives a negative age, which is kept rather than clamped.
        QTest::newRow("change time in the future")
            << QList{entry("a", strong(1), -3)} << SecurityCounts{.total = 1, .strong = 1} << qint64(-3);
    }

    void countsEntries()
    {
        QFETCH(QList<VaultEntry>, entries);
        const SecurityReport report = analyze(entries);
        QTEST(report.counts, "counts");
        QTEST(report.averageAge, "averageAge");
    }

    void missingOrUnreadableChangeTimeIsNinetyDays_data()
    {
        QTest::addColumn<std::optional<QString>>("updatedTime");
        QTest::newRow("missing") << std::optional<QString>();
        QTest::newRow("not a date") << std::optional<QString>(QStringLiteral("yesterday"));
    }

    // An entry without a title or a readable change time is reported as Untitled and aged 90 days,
    // which is not old, and its issue keeps the stored text as it was, or none.
    void missingOrUnreadableChangeTimeIsNinetyDays()
    {
        QFETCH(std::optional<QString>, updatedTime);
        VaultEntry item{{VaultEntry::kPassword, EncryptionService::encryptPassword(weak(1))}};
        if (updatedTime)
            item.setValue(VaultEntry::kUpdatedTime, *updatedTime);
        const SecurityReport report = analyze({item});
        QCOMPARE(report.averageAge, qint64(90));
        QCOMPARE(report.counts.old, 0);
        const QList<PasswordIssue> expected{
            PasswordIssue{QStringLiteral("Untitled"), PasswordIssue::kWeak, 90, QStringLiteral("Work"), updatedTime}};
        QCOMPARE(report.weakIssues, expected);
    }

    void agesFromChangeTimes_data()
    {
        QTest::addColumn<QString>("updatedTime");
        QTest::addColumn<qint64>("age");
        // Ages are whole days, truncated: 91 days less one millisecond is still 90. The UTC and
        // offset rows name the same instant as local time, so the zone written in the text must be
        // honoured.
        QTest::newRow("local, one millisecond short of 91 days")
            << kNow.addDays(-91).addMSecs(1).toString(Qt::ISODateWithMs) << qint64(90);
        QTest::newRow("local, 91 days") << kNow.addDays(-91).toString(Qt::ISODateWithMs) << qint64(91);
        QTest::newRow("local, without milliseconds") << kNow.addDays(-91).toString(Qt::ISODate) << qint64(91);
        QTest::newRow("UTC") << kNow.toUTC().addDays(-91).toString(Qt::ISODateWithMs) << qint64(91);
        QTest::newRow("with an offset") << kNow.toOffsetFromUtc(-5 * 3600).addDays(-92).toString(Qt::ISODateWithMs)
                                        << qint64(92);
    }

    void agesFromChangeTimes()
    {
        QFETCH(QString, updatedTime);
        const VaultEntry item{{VaultEntry::kPassword, EncryptionService::encryptPassword(strong(1))},
                              {VaultEntry::kUpdatedTime, updatedTime}};
        QTEST(analyze({item}).averageAge, "age");
    }

    void undecryptablePasswordsAreWeakOfNinetyDays()
    {
        // Encrypted under key 'k' from init; once the key switches to 'x' this entry can no longer
        // be decrypted, while 'fine' is encrypted after the switch.
        const VaultEntry fromElsewhere = entry("elsewhere", strong(1), 5);
        m_platform.useVaultKey('x');
        const VaultEntry garbled{{VaultEntry::kTitle, QStringLiteral("garbled")},
                                 {VaultEntry::kPassword, QStringLiteral("not a cipher text")}};
        const SecurityReport report = analyze({fromElsewhere, garbled, entry("fine", strong(2), 5)});

        // Both unreadable passwords count as weak and add no age, so the average 5 / 3 = 1 comes
        // from 'fine' alone, yet their issues carry age 90 and follow entry order.
        QCOMPARE(report.counts, (SecurityCounts{.weak = 2, .total = 3, .strong = 1}));
        QCOMPARE(report.averageAge, qint64(5 / 3));
        QCOMPARE(types(report.attention), (QStringList{QStringLiteral("weak"), QStringLiteral("weak")}));
        QCOMPARE(report.weakIssues.at(0).age, qint64(90));
        QCOMPARE(report.weakIssues.at(1).title, QStringLiteral("garbled"));
    }

    void withoutAVaultKeyEveryStoredPasswordIsWeak()
    {
        const QList<VaultEntry> entries{entry("a", strong(1), 1), entry("b", strong(1), 1)};
        // With no key nothing can be decrypted, so both entries are weak and, though identical,
        // are not counted as reused.
        const SecurityReport report =
            SecurityAnalysis::analyze({VaultCategory{QStringLiteral("Work"), entries}}, kNow, std::nullopt);
        QCOMPARE(report.counts, (SecurityCounts{.weak = 2, .total = 2}));
    }

    void attentionListsWeakFirstAndCapsTheOthers()
    {
        // Fifteen entries share strong(0), three unique strong ones are 100 days old, and twelve
        // unique weak ones come last in entry order.
        QList<VaultEntry> entries;
        for (int i = 0; i < 15; ++i)
            entries.append(entry("shared", strong(0), 1));
        for (int i = 0; i < 3; ++i)
            entries.append(entry(QStringLiteral("old %1").arg(i), strong(i + 1), 100));
        for (int i = 0; i < 12; ++i)
            entries.append(entry(QStringLiteral("weak %1").arg(i), weak(i), 1));
        const SecurityReport report = analyze(entries);

        // All fifteen reused issues stay in their own list, while the attention list puts all
        // twelve weak first, then only ten reused, then the three old.
        QCOMPARE(report.reusedIssues.size(), 15);
        QStringList expected;
        for (int i = 0; i < 12; ++i)
            expected.append(QStringLiteral("weak"));
        for (int i = 0; i < 10; ++i)
            expected.append(QStringLiteral("reused"));
        for (int i = 0; i < 3; ++i)
            expected.append(QStringLiteral("old"));
        QCOMPARE(types(report.attention), expected);
        QCOMPARE(report.attention.first().title, QStringLiteral("weak 0"));
        QCOMPARE(report.attention.at(12).title, QStringLiteral("shared"));
    }

    void slicesGiveTheSameReportAsOnePass()
    {
        QList<VaultEntry> entries;
        // Every third entry is weak and the rest cycle through four strong texts, so reuse crosses
        // categories; ages step by 5 days up to 145, so some are old.
        for (int i = 0; i < 30; ++i)
            entries.append(entry(QString::number(i), i % 3 ? strong(i % 4) : weak(i), i * 5));
        const QList<VaultCategory> categories{VaultCategory{QStringLiteral("A"), entries.mid(0, 10)},
                                              VaultCategory{QStringLiteral("B"), {}},
                                              VaultCategory{QStringLiteral("C"), entries.mid(10)}};
        // advanceFor returns true once the pass is done; with a zero budget the 30 expected calls,
        // counted from 1, match one entry per call, and the empty category B adds none.
        SecurityAnalysis sliced(categories, kNow, EncryptionService::vaultKeyCopy());
        int slices = 1;
        while (!sliced.advanceFor(std::chrono::nanoseconds(0)))
            ++slices;
        QCOMPARE(slices, 30);
        const SecurityReport whole = SecurityAnalysis::analyze(categories, kNow, EncryptionService::vaultKeyCopy());
        const SecurityReport parts = sliced.report();
        QCOMPARE(parts.counts, whole.counts);
        QCOMPARE(parts.attention, whole.attention);
        // Issues keep the category they came from, in category order.
        QCOMPARE(parts.attention.at(0).category, QStringLiteral("A"));
        QCOMPARE(parts.attention.last().category, QStringLiteral("C"));
    }

    void anOvertakenPassPublishesNothing()
    {
        storeVault({entry("a", weak(1), 1)});
        SecurityAnalyzer analyzer(VaultRepository::instance());
        QSignalSpy published(&analyzer, &SecurityAnalyzer::published);
        QSignalSpy finished(&analyzer, &SecurityAnalyzer::finished);
        analyzer.start(kNow);
        storeVault({entry("a", strong(1), 1), entry("b", strong(2), 1)});
        // Starting again before the first pass ends must drop that pass: one finished and one
        // published signal, carrying the second vault's counts.
        analyzer.start(kNow);

        QTRY_COMPARE(finished.count(), 1);
        // Gives a late signal from the overtaken pass time to arrive before counting.
        QTest::qWait(20);
        QCOMPARE(published.count(), 1);
        QCOMPARE(published.first().first().value<SecurityReport>().counts, (SecurityCounts{.total = 2, .strong = 2}));
    }

    void aMissingOrUnreadableVaultPublishesNothing_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::newRow("missing") << std::optional<QString>();
        QTest::newRow("not JSON") << std::optional<QString>(QStringLiteral("{"));
        QTest::newRow("category not a list") << std::optional<QString>(QStringLiteral(R"({"Work":{}})"));
        QTest::newRow("member not a text")
            << std::optional<QString>(QStringLiteral(R"({"Work":[{"title":"a","password":1}]})"));
    }

    // Each row leaves the stored vault missing or unreadable at some depth; the pass still
    // finishes but publishes no report.
    void aMissingOrUnreadableVaultPublishesNothing()
    {
        QFETCH(std::optional<QString>, stored);
        if (stored)
            m_platform.keyValueStore().setString(VaultDocument::kStorageKey, *stored);
        SecurityAnalyzer analyzer(VaultRepository::instance());
        QSignalSpy published(&analyzer, &SecurityAnalyzer::published);
        QSignalSpy finished(&analyzer, &SecurityAnalyzer::finished);
        analyzer.start(kNow);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(published.count(), 0);
    }

private:
    // Replaces whatever vault the store holds with a one-category document named Work.
    void storeVault(const QList<VaultEntry>& entries)
    {
        VaultDocument document;
        document.categories().append(VaultCategory{QStringLiteral("Work"), entries});
        m_platform.keyValueStore().setString(VaultDocument::kStorageKey, document.toText());
    }

    PlatformFixture m_platform;
    // English strings for the label and recommendation texts compared above.
    std::unique_ptr<AppLocalizations> m_english = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
};

} // namespace test_security_analysis

QUILLBOX_TEST_GUILESS_MAIN(test_security_analysis::TestSecurityAnalysis)
#include "test_security_analysis.moc"
