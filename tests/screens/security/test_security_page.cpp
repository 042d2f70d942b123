/*
 * Tests for the security tab. They cover its loading indicator, the throttle on analysing again
 * when the tab is selected, the results for an empty vault, the limit and order of the issue
 * cards, the focus after an entry dialog closes, the authenticator card's width rule and button,
 * and arrow-key focus moves. init gives every test a vault key and an empty store. storeVault
 * writes entries encrypted under that key, and ShownPage shows the page and keeps the
 * tab-selection callback the page hands out. A test waits for an analysis to end when the spinner
 * is hidden and the first statistic has text.
 */
#include "core/crypto/encryption_service.h"
#include "core/vault/vault_document.h"
#include "find_named.h"
#include "platform_fixture.h"
#include "screens/authenticator/authenticator_link_card.h"
#include "screens/authenticator/totp_page.h"
#include "screens/security/password_issue_card.h"
#include "screens/security/security_entry_dialog.h"
#include "screens/security/security_page.h"
#include "test_program.h"
#include "ui/controls/focus_scroll.h"
#include "ui/controls/spinner.h"
#include "ui/controls/text_label.h"
#include "ui/navigation/arrow_keys.h"
#include "ui/navigation/navigator.h"
#include "whole_in_view.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace test_security_page {

using namespace Qt::StringLiterals;

namespace {

// A security tab shown on its own in a window of the given width, with the tab frame's selection
// callback at hand.
struct ShownPage
{
    // The page hands its selection callback to this lambda, which keeps it in select. Because
    // select is declared before page, it is already constructed when the page's constructor calls
    // the lambda.
    explicit ShownPage(int width = 1200)
        : page({}, [this](TabNavigation::TabSelectedCallback callback) { select = std::move(callback); })
    {
        page.resize(width, 800);
        page.show();
    }

    template <typename T> T* find(const char* name) const { return findNamed<T>(page, name); }
    QString statistic(int row) const
    {
        // For example, row 0 is the label named "securityStatistic0".
        return find<QLabel>(QStringLiteral("securityStatistic%1").arg(row).toLatin1().constData())->text();
    }
    bool loading() const { return find<Spinner>("securityLoadingIndicator")->isVisible(); }
    // An analysis counts as done only when the spinner is hidden and statistic 0 has text.
    void waitForAnalysis() const { QTRY_VERIFY(!loading() && !statistic(0).isEmpty()); }

    TabNavigation::TabSelectedCallback select;
    SecurityPage page;
};

} // namespace

class TestSecurityPage : public QObject
{
    Q_OBJECT

private slots:
    // The keys and the focus behave as they do in the app.
    void initTestCase()
    {
        // App-wide arrow-key and focus-scroll handling, installed once for every test.
        ArrowKeys::installOn(*qApp);
        FocusScroll::installOn(*qApp);
    }

    void init()
    {
        // Clears the stored vault so that no test sees the previous test's entries.
        m_platform.useVaultKey('k');
        m_platform.keyValueStore().remove(VaultDocument::kStorageKey);
    }

    void showsOnlyTheIndicatorUntilTheFirstAnalysisEnds()
    {
        storeVault({{QStringLiteral("a"), QStringLiteral("x")}});
        ShownPage shown;
        QVERIFY(shown.loading());
        shown.waitForAnalysis();
        // With one entry, statistic 0 reads "1"; in the next test, two entries make it "2".
        QCOMPARE(shown.statistic(0), QStringLiteral("1"));
    }

    void selectingTheTabAnalysesAgainOnlyAfterTwoWholeSeconds()
    {
        storeVault({{QStringLiteral("a"), QStringLiteral("x")}});
        ShownPage shown;
        shown.waitForAnalysis();
        storeVault({{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("b"), QStringLiteral("y")}});

        // 1900 ms since the last analysis is under two seconds, so selecting the tab must not
        // analyse again. The short wait gives a wrongly started analysis time to show.
        m_platform.clock().advance(1900);
        shown.select();
        QTest::qWait(50);
        QCOMPARE(shown.statistic(0), QStringLiteral("1"));

        // Now exactly 2000 ms have passed, so the selection analyses again. The spinner stays
        // hidden, because only the first analysis shows it.
        m_platform.clock().advance(100);
        shown.select();
        QVERIFY(!shown.loading());
        QTRY_COMPARE(shown.statistic(0), QStringLiteral("2"));
        QVERIFY(!shown.loading());
    }

    void emptyVaultScoresZero()
    {
        // "{}" stores a vault document with no categories and no entries.
        m_platform.keyValueStore().setString(VaultDocument::kStorageKey, QStringLiteral("{}"));
        ShownPage shown;
        shown.waitForAnalysis();
        // The empty vault gets the lowest score label together with the all-secure recommendation.
        // The attention section is hidden and statistic 4 reads "0 days".
        QCOMPARE(shown.find<QLabel>("securityScoreLabel")->text(), QStringLiteral("Poor"));
        QCOMPARE(shown.find<QLabel>("securityRecommendation")->text(),
                 QStringLiteral("Your passwords are secure! Keep up the good work."));
        QVERIFY(!shown.find<QWidget>("securityAttentionSection")->isVisible());
        QCOMPARE(shown.statistic(4), QStringLiteral("0 days"));
    }

    void showsTenIssueCardsWeakFirst()
    {
        // Fifteen weak passwords plus four entries sharing one strong password give more issues
        // than the page shows. Every shown card must be a weak one, so weak issues come first and
        // the list is cut at kShownIssues.
        QList<std::pair<QString, QString>> entries;
        for (int i = 0; i < 15; ++i)
            entries.append({QStringLiteral("weak %1").arg(i), QStringLiteral("w%1").arg(i)});
        for (int i = 0; i < 4; ++i)
            entries.append({QStringLiteral("shared %1").arg(i), QStringLiteral("Shared-Strong-1!")});
        storeVault(entries);
        ShownPage shown;
        shown.waitForAnalysis();

        const QList<PasswordIssueCard*> cards = shown.page.findChildren<PasswordIssueCard*>();
        QCOMPARE(cards.size(), SecurityPage::kShownIssues);
        for (PasswordIssueCard* card : cards)
            QCOMPARE(card->findChild<QLabel*>(QStringLiteral("passwordIssueBadge"))->text(),
                     QStringLiteral("Weak password"));
    }

    // The analysis that follows the dialog makes the cards anew.
    void closingAnEntryDialogLeavesTheFocusOnItsCard()
    {
        storeVault({{u"first"_s, u"a1"_s}, {u"second"_s, u"b2"_s}, {u"third"_s, u"c3"_s}});
        ShownPage shown;
        QApplication::setActiveWindow(&shown.page);
        shown.waitForAnalysis();
        // A QPointer, because the analysis after the dialog deletes this card; the title
        // identifies the new card that replaces it.
        const QPointer<PasswordIssueCard> opener = shown.page.findChildren<PasswordIssueCard*>().at(1);
        const QString title = opener->accessibleName();
        opener->setFocus(Qt::TabFocusReason);

        // Return on the card opens its dialog, and Escape on the dialog's focused widget closes
        // it.
        QTest::keyClick(opener, Qt::Key_Return);
        QVERIFY(shown.page.findChild<SecurityEntryDialog*>());
        QTest::keyClick(shown.page.focusWidget(), Qt::Key_Escape);

        // Waits for the old card to be deleted; the extra event pass lets the focus move to the
        // new card.
        QTRY_VERIFY(opener.isNull());
        QCoreApplication::processEvents();
        auto* focused = qobject_cast<PasswordIssueCard*>(shown.page.focusWidget());
        QVERIFY2(focused, "the focus left the cards");
        QCOMPARE(focused->accessibleName(), title);
    }

    void authenticatorCardOnlyOnNarrowWindows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shown");
        // 768 px still counts as narrow and shows the card; 769 px hides it.
        QTest::newRow("768") << 768 << true;
        QTest::newRow("769") << 769 << false;
    }

    void authenticatorCardOnlyOnNarrowWindows()
    {
        QFETCH(int, width);
        ShownPage shown(width);
        shown.waitForAnalysis();
        QTEST(shown.find<AuthenticatorLinkCard>("authenticatorLinkCard")->isVisible(), "shown");
    }

    void openAuthenticatorPushesAPageOfItsOwn()
    {
        Navigator navigator;
        // The page is pushed onto a real navigator, so the button's push can be counted and popped
        // back.
        auto* page = new SecurityPage({}, {});
        navigator.push(page);
        navigator.resize(700, 800);
        navigator.show();
        page->findChild<QPushButton*>(QStringLiteral("openAuthenticatorButton"))->click();
        QCOMPARE(navigator.depth(), 2);
        QVERIFY(qobject_cast<TotpPage*>(navigator.currentPage()));
        navigator.pop();
        QCOMPARE(navigator.currentPage(), page);
    }

    // The page's controls form no group of arrows: an arrow and its opposite bring the focus back
    // where it was, or neither moves it, in either direction of writing; it never leaves the view.
    void anArrowAndItsOppositeBringTheFocusBack_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("opposite");
        // Each arrow is paired with its opposite, and every pair is tried from both start widgets
        // in both writing directions.
        const std::pair<Qt::Key, Qt::Key> pairs[] = {{Qt::Key_Left, Qt::Key_Right},
                                                     {Qt::Key_Right, Qt::Key_Left},
                                                     {Qt::Key_Up, Qt::Key_Down},
                                                     {Qt::Key_Down, Qt::Key_Up}};
        for (const auto& [direction, language] :
             {std::pair{Qt::LeftToRight, "english"}, std::pair{Qt::RightToLeft, "arabic"}}) {
            for (const char* from : {"openAuthenticatorButton", "passwordIssueCard"}) {
                for (const auto& [key, opposite] : pairs) {
                    QTest::addRow("%s: %s, %s then %s", language, from, qPrintable(QKeySequence(key).toString()),
                                  qPrintable(QKeySequence(opposite).toString()))
                        << direction << QString::fromLatin1(from) << int(key) << int(opposite);
                }
            }
        }
    }

    void anArrowAndItsOppositeBringTheFocusBack()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, opposite);
        QGuiApplication::setLayoutDirection(direction);
        // Restores left-to-right even when a check fails and returns early.
        const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
        storeVault({{u"Mail"_s, u"mail"_s}, {u"Bank"_s, u"bank"_s}});
        // 700 px is narrow, so the authenticator button is visible to start from.
        ShownPage shown(700);
        shown.waitForAnalysis();
        QApplication::setActiveWindow(&shown.page);
        // The cards of the analysis are laid out before one takes the focus and is scrolled to.
        QCoreApplication::processEvents();
        auto* start = shown.page.findChild<QWidget*>(from);
        start->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();

        // The key goes to whatever has the focus. If it moves nothing, between is start and the
        // opposite key must also leave it there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QWidget* between = QApplication::focusWidget();
        QVERIFY(between);
        QVERIFY2(wholeInView(between), qPrintable(between->objectName()));
        QTest::keyClick(between, Qt::Key(opposite));

        QCOMPARE(QApplication::focusWidget(), start);
        QVERIFY(wholeInView(start));
    }

private:
    // Entries of title and password, encrypted under the session's key.
    void storeVault(const QList<std::pair<QString, QString>>& entries)
    {
        // All entries go into one category named "Work", each with a title and a password
        // encrypted under the key that init set.
        VaultDocument document;
        document.categories().append(VaultCategory{QStringLiteral("Work"), {}});
        for (const auto& [title, password] : entries)
            document.categories()[0].entries.append(VaultEntry{
                {VaultEntry::kTitle, title}, {VaultEntry::kPassword, EncryptionService::encryptPassword(password)}});
        m_platform.keyValueStore().setString(VaultDocument::kStorageKey, document.toText());
    }

    // One fixture for the whole test object; init resets its key and store before each test.
    PlatformFixture m_platform;
};

} // namespace test_security_page

QUILLBOX_TEST_MAIN(test_security_page::TestSecurityPage)
#include "test_security_page.moc"
