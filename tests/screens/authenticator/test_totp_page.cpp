/*
 * Tests for the authenticator page: grid sizing, card titles and masks, the once-a-second code
 * tick, search, deletion, keyboard order, focus requests and the pushed-page variant. Each test
 * stores accounts through TotpStore and then builds a TotpPage, either through ShownPage or inside
 * its own window or Navigator. It drives the widgets by their object names and checks what they
 * show. PlatformFixture supplies the vault key, key-value store, clock and clipboard. init()
 * resets these before every test, so each one starts with no accounts and a clock at 59 seconds,
 * where the RFC key's code is 287082.
 */
#include "app_localizations_lookup.h"
#include "catalogue_holder.h"
#include "core/clipboard/clipboard_service.h"
#include "core/totp/totp_store.h"
#include "find_named.h"
#include "platform_fixture.h"
#include "screens/authenticator/totp_card.h"
#include "screens/authenticator/totp_countdown.h"
#include "screens/authenticator/totp_focus_request.h"
#include "screens/authenticator/totp_grid_geometry.h"
#include "screens/authenticator/totp_page.h"
#include "screens/authenticator/totp_view_sheet.h"
#include "test_program.h"
#include "ui/controls/elided_label.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/ui_animations.h"
#include "ui/dialogs/bottom_sheet.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/navigation/navigator.h"
#include "ui/snack_bar/snack_bar_host.h"
#include "ui/theme/app_colors.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace test_totp_page {

// RFC 6238's SHA-1 key as Base32.
const QString kSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");

// Builds a draft with only issuer, label and secret set; the secret defaults to kSecret, so the
// code at the fixture's clock is the known vector.
TotpAccountDraft draft(const QString& issuer, const QString& label, const QString& secret = kSecret)
{
    TotpAccountDraft account;
    account.issuer = issuer;
    account.label = label;
    account.secret = secret;
    return account;
}

// `count` accounts "Service 0" to "Service count-1", each with a secret of its own.
void storeAccounts(int count)
{
    QList<TotpAccountDraft> drafts;
    for (int index = 0; index < count; ++index) {
        // Each secret is this fixed 28-character prefix plus four Base32 digits of the index,
        // least significant first. For example, 33 gives 33 % 32 = 1 ('B'), then 1 ('B'), then 0
        // and 0 ('A', 'A'), so the suffix is "BBAA". Four digits keep the indexes below 32^4
        // distinct.
        QString secret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3T");
        for (int digit = 0, rest = index; digit < 4; ++digit, rest /= 32)
            secret += QLatin1Char("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"[rest % 32]);
        // The empty label makes the card title the issuer, which the search and ordering tests
        // read back as "Service N".
        drafts.append(draft(QStringLiteral("Service %1").arg(index), QString(), secret));
    }
    // Checks that the store took all `count` drafts, not just some of them.
    QCOMPARE(TotpStore::addFromDrafts(drafts).size(), count);
}

// Owns a shown TotpPage at a chosen width and an optional account id, with shortcuts for reading
// its cards, snack bar and viewer sheet.
struct ShownPage
{
    // The second constructor argument is how the page hands over its tab-selected callback; the
    // lambda keeps it in `select` so a test can call it as if the tab were chosen.
    explicit ShownPage(int width = 1200, const QString& totpId = {})
        : page(
              {}, [this](TabNavigation::TabSelectedCallback callback) { select = std::move(callback); }, totpId)
    {
        // The default 1200 width gives three columns by the grid rule tested below, since content
        // is capped at 1100.
        page.resize(width, 800);
        page.show();
    }

    QList<TotpCard*> cards() const { return page.shownCards(); }
    TotpCard* card(int index) const { return cards().at(index); }
    // SnackBarHost::forWindow takes a non-const widget, hence the const_cast in this const
    // accessor; the text is empty when no snack is showing.
    QString snackText() const { return SnackBarHost::forWindow(const_cast<TotpPage*>(&page))->currentText(); }
    // Null while no view sheet is open, so tests poll it with QTRY_VERIFY.
    TotpViewSheet* viewer() const { return page.findChild<TotpViewSheet*>(); }

    // Declared before `page` on purpose: members are built in declaration order, so `select`
    // already exists when the page's constructor may call the lambda that assigns to it.
    TabNavigation::TabSelectedCallback select;
    TotpPage page;
};

// The four ways the codes can leave the screen, one data row each in the tick test.
enum class Away { OtherTab, PageAbove, WindowHidden, WindowMinimized };

} // namespace test_totp_page

// Lets QTest::addColumn and QFETCH carry the enum; the macro must sit at global scope, hence the
// namespace is closed and reopened around it.
Q_DECLARE_METATYPE(test_totp_page::Away)

namespace test_totp_page {

class TestTotpPage : public QObject
{
    Q_OBJECT

private slots:
    // Turns UI animations off for the whole run, so widgets reach their end state without waiting
    // on animated transitions.
    void initTestCase() { UiAnimations::setEnabled(false); }

    void init()
    {
        // Every test starts with the same vault key; a test that switches it, as the period test
        // does, affects only itself.
        m_platform.useVaultKey('k');
        // Drops the stored accounts under this key, so each test's TotpStore starts empty.
        m_platform.keyValueStore().remove(QStringLiteral("vault_totp"));
        // 59 seconds after the epoch: RFC 6238's first SHA-1 vector, 1 second left.
        m_platform.clock().setNow(QDateTime::fromSecsSinceEpoch(59, Qt::UTC));
    }

    // Runs any clipboard wipe that a copy scheduled, so a pending wipe never carries into the next
    // test.
    void cleanup() { ClipboardService::flushPendingWipe(); }

    void gridColumnsFollowTheListWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cardWidth");
        // The rows encode the rule. Below 700 there is one column of min(width, 420) - 32, so 699
        // gives 388 and 360 gives 328. Two columns share width - 64 - 12, so 700 gives 312. From
        // 1100 there are three columns over min(width, 1100) - 64 - 24, so 1100 and 1600 both give
        // 337.
        QTest::newRow("narrow") << 699 << 1 << 420 - 32;
        QTest::newRow("two columns") << 700 << 2 << (700 - 64 - 12) / 2;
        QTest::newRow("still two") << 1099 << 2 << (1099 - 64 - 12) / 2;
        QTest::newRow("three columns") << 1100 << 3 << (1100 - 64 - 24) / 3;
        QTest::newRow("capped content") << 1600 << 3 << (1100 - 64 - 24) / 3;
        QTest::newRow("very narrow") << 360 << 1 << 360 - 32;
    }

    void gridColumnsFollowTheListWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, cardWidth);
        // Pure geometry: no widget is built, only the width is mapped to a column count and a card
        // width.
        const TotpGridGeometry geometry = TotpGridGeometry::forWidth(width);
        QCOMPARE(geometry.columns, columns);
        QCOMPARE(geometry.cardWidth, cardWidth);
    }

    void cardsShowTheirNamesAndMaskedCodes_data()
    {
        QTest::addColumn<QString>("issuer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("subtitleShown");
        // The title is the issuer, else the label, else "TOTP"; the subtitle only shows when both
        // names are present.
        QTest::newRow("both") << "ACME"
                              << "alice"
                              << "ACME" << true;
        QTest::newRow("label only") << ""
                                    << "alice"
                                    << "alice" << false;
        QTest::newRow("neither") << ""
                                 << ""
                                 << "TOTP" << false;
    }

    void cardsShowTheirNamesAndMaskedCodes()
    {
        QFETCH(QString, issuer);
        QFETCH(QString, label);
        QFETCH(QString, title);
        QFETCH(bool, subtitleShown);
        TotpStore::addFromDraft(draft(issuer, label));
        ShownPage shown;
        QCOMPARE(shown.cards().size(), 1);
        TotpCard* card = shown.card(0);
        QCOMPARE(findNamed<ElidedLabel>(*card, "totpCardTitle")->text(), title);
        QCOMPARE(findNamed<QWidget>(*card, "totpCardSubtitle")->isVisible(), subtitleShown);
        // Before reveal the code reads as six U+2022 bullets, not digits.
        QCOMPARE(card->shownCode(), QString(6, QChar(0x2022)));
    }

    void maskLengthFollowsTheCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("dots");
        // The dot count is the code's length clamped to 6..8, so 4 digits give 6 dots and 10
        // digits give 8.
        QTest::newRow("4") << "1234" << 6;
        QTest::newRow("6") << "123456" << 6;
        QTest::newRow("8") << "12345678" << 8;
        QTest::newRow("10") << "1234567890" << 8;
    }

    void maskLengthFollowsTheCode()
    {
        QFETCH(QString, code);
        QFETCH(int, dots);
        QCOMPARE(TotpCard::maskFor(code).size(), dots);
    }

    void theTickUpdatesTheSameCardsInPlace()
    {
        TotpStore::addFromDraft(draft(QStringLiteral("ACME"), QStringLiteral("alice")));
        ShownPage shown;
        TotpCard* card = shown.card(0);
        IconButton* reveal = findNamed<IconButton>(*card, "totpCardReveal");
        // Revealing at the fixture's 59 seconds shows the RFC vector.
        reveal->click();
        QCOMPARE(card->shownCode(), QStringLiteral("287082"));
        card->setFocus();

        // 61 seconds is in the next 30-second period, so refreshCodes must produce a new code. The
        // countdown then has 30 - 61 % 30 = 29 seconds left, hence 29/30.
        m_platform.clock().setNow(QDateTime::fromSecsSinceEpoch(61, Qt::UTC));
        // Counts destructions to prove the refresh updates the card widget rather than rebuilding
        // it.
        QSignalSpy destroyed(card, &QObject::destroyed);
        shown.page.refreshCodes();
        QCOMPARE(shown.card(0), card);
        QCOMPARE(destroyed.count(), 0);
        QVERIFY(card->shownCode() != QStringLiteral("287082"));
        QCOMPARE(card->countdown()->fraction(), 29.0 / 30.0);

        // Selecting the tab reloads the list; the card stays the same widget too.
        shown.select();
        QCOMPARE(shown.card(0), card);
    }

    // The key changes behind the page's back: a code computed after that shows dashes.
    void theTickComputesACodeOnlyWhenItsPeriodBegins()
    {
        // At 31 seconds the page is in the 30..59 period, the same one as the RFC vector, so the
        // revealed code is 287082.
        TotpStore::addFromDraft(draft(QStringLiteral("ACME"), QString()));
        m_platform.clock().setNow(QDateTime::fromSecsSinceEpoch(31, Qt::UTC));
        ShownPage shown;
        findNamed<IconButton>(*shown.card(0), "totpCardReveal")->click();
        // From here on, a fresh computation cannot open the secret, so any recomputed code would
        // show dashes.
        m_platform.useVaultKey('x');

        // 45 seconds is still the same period, so the code is not recomputed and stays 287082. The
        // countdown has 30 - 45 % 30 = 15 seconds left, giving 15/30.
        m_platform.clock().setNow(QDateTime::fromSecsSinceEpoch(45, Qt::UTC));
        shown.page.refreshCodes();
        QCOMPARE(shown.card(0)->shownCode(), QStringLiteral("287082"));
        QCOMPARE(shown.card(0)->countdown()->fraction(), 15.0 / 30.0);

        // 60 seconds starts a new period, so the code is recomputed with the wrong key and shows
        // dashes.
        m_platform.clock().setNow(QDateTime::fromSecsSinceEpoch(60, Qt::UTC));
        shown.page.refreshCodes();
        QCOMPARE(shown.card(0)->shownCode(), QStringLiteral("------"));
    }

    // The second's tick redraws codes only while they are on screen: a tab in front, no page
    // above it, the window shown and not minimized. Back on screen, the codes are current at once.
    void theTickRunsOnlyWhileTheCodesAreOnScreen_data()
    {
        QTest::addColumn<Away>("away");
        QTest::newRow("another tab") << Away::OtherTab;
        QTest::newRow("a page pushed above") << Away::PageAbove;
        QTest::newRow("window hidden") << Away::WindowHidden;
        QTest::newRow("window minimized") << Away::WindowMinimized;
    }

    void theTickRunsOnlyWhileTheCodesAreOnScreen()
    {
        QFETCH(Away, away);
        TotpStore::addFromDraft(draft(QStringLiteral("ACME"), QStringLiteral("alice")));
        // A window with a tab stack and a navigator stands in for the app shell; only the
        // container each row uses is left visible.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* tabs = new QStackedWidget;
        auto* navigator = new Navigator;
        layout->addWidget(tabs);
        layout->addWidget(navigator);
        // A tab page uses the default constructor, while a pushed page gets an id (empty here), as
        // the pushed-page test does with a real id.
        auto* page = away == Away::PageAbove ? new TotpPage(QString()) : new TotpPage;
        if (away == Away::PageAbove) {
            tabs->hide();
            navigator->push(page);
        } else {
            navigator->hide();
            tabs->addWidget(page);
            // A second tab gives setCurrentIndex(1) something to switch to.
            tabs->addWidget(new QWidget);
        }
        window.resize(1200, 800);
        window.show();
        // The tick depends on the page being on screen, so the window must be exposed before the
        // timer is checked.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The timer is found by object name; the test reads its active state and never fires it.
        const auto* tick = page->findChild<QTimer*>(QStringLiteral("totpCodeTick"));
        TotpCard* card = page->shownCards().at(0);
        findNamed<IconButton>(*card, "totpCardReveal")->click();
        QCOMPARE(card->shownCode(), QStringLiteral("287082"));
        QVERIFY(tick->isActive());

        switch (away) {
        case Away::OtherTab:
            tabs->setCurrentIndex(1);
            break;
        case Away::PageAbove:
            navigator->push(new QWidget);
            break;
        case Away::WindowHidden:
            window.hide();
            break;
        case Away::WindowMinimized:
            window.showMinimized();
            break;
        }
        QVERIFY(!tick->isActive());

        // The clock moves into the next period while the page is away. A code of 287082 after
        // returning would therefore mean nothing was refreshed on return.
        m_platform.clock().setNow(QDateTime::fromSecsSinceEpoch(61, Qt::UTC));
        switch (away) {
        case Away::OtherTab:
            tabs->setCurrentIndex(0);
            break;
        case Away::PageAbove:
            navigator->pop();
            break;
        case Away::WindowHidden:
        case Away::WindowMinimized:
            window.showNormal();
            break;
        }
        QVERIFY(tick->isActive());
        QVERIFY(card->shownCode() != QStringLiteral("287082"));
        // 61 seconds leaves 29 of 30 seconds, so the countdown is current without waiting for a
        // tick.
        QCOMPARE(card->countdown()->fraction(), 29.0 / 30.0);
    }

    // Dots and names do not move with the seconds: the tick wakes the app only while a revealed code,
    // with its countdown, is in the scroll area's view.
    void theTickRunsOnlyWhileARevealedCodeIsInView_data()
    {
        QTest::addColumn<QList<int>>("revealed");
        QTest::addColumn<bool>("scrolledToTheEnd");
        QTest::addColumn<bool>("ticks");
        QTest::newRow("every code masked") << QList<int>{} << false << false;
        QTest::newRow("one code revealed") << QList<int>{0} << false << true;
        // Clicking reveal twice on the same card toggles it back to masked, which must stop the
        // tick again.
        QTest::newRow("revealed and masked again") << QList<int>{0, 0} << false << false;
        QTest::newRow("the revealed code scrolled out of view") << QList<int>{0} << true << false;
    }

    void theTickRunsOnlyWhileARevealedCodeIsInView()
    {
        QFETCH(QList<int>, revealed);
        QFETCH(bool, scrolledToTheEnd);
        QFETCH(bool, ticks);
        // Forty accounts make the list taller than the 800-pixel page, so it can scroll card 0 out
        // of view.
        storeAccounts(40);
        ShownPage shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.page));
        // Lets the scroll area settle its geometry before the in-view check is made.
        QCoreApplication::processEvents();
        const auto* tick = shown.page.findChild<QTimer*>(QStringLiteral("totpCodeTick"));
        QVERIFY(!tick->isActive());
        for (const int index : revealed)
            findNamed<IconButton>(*shown.card(index), "totpCardReveal")->click();
        if (scrolledToTheEnd) {
            QScrollBar* bar = findNamed<QScrollArea>(shown.page, "totpScroll")->verticalScrollBar();
            // Scrolling to the end takes the first, revealed card out of the viewport.
            bar->setValue(bar->maximum());
        }
        QCOMPARE(tick->isActive(), ticks);

        // Scrolled back, the revealed code shows the second it is shown in.
        if (scrolledToTheEnd) {
            // The clock moves while the card is out of view, so the fraction checked after
            // scrolling back proves the code was refreshed at that moment.
            m_platform.clock().setNow(QDateTime::fromSecsSinceEpoch(61, Qt::UTC));
            findNamed<QScrollArea>(shown.page, "totpScroll")->verticalScrollBar()->setValue(0);
            QVERIFY(tick->isActive());
            QCOMPARE(shown.card(0)->countdown()->fraction(), 29.0 / 30.0);
        }
    }

    void onlyTheCardsInViewHaveWidgets()
    {
        // 300 accounts would need far more cards than fit on screen; fewer than 100 widgets shows
        // only the visible ones are built.
        storeAccounts(300);
        ShownPage shown;
        const QList<TotpCard*> cards = shown.cards();
        QVERIFY2(cards.size() < 100, qPrintable(QString::number(cards.size())));
        // Newest first: the last stored account leads.
        QCOMPARE(cards.first()->item().issuer, QStringLiteral("Service 299"));

        // The scroll area takes the grid's height from its layout requests.
        QCoreApplication::processEvents();
        QScrollBar* bar = findNamed<QScrollArea>(shown.page, "totpScroll")->verticalScrollBar();
        bar->setValue(bar->maximum());
        // At the bottom, the last card is the oldest account, "Service 0". Staying under 150
        // widgets shows that scrolling reuses cards instead of adding them.
        QCOMPARE(shown.cards().last()->item().issuer, QStringLiteral("Service 0"));
        QVERIFY(shown.cards().last()->isVisible());
        QVERIFY(shown.page.findChildren<TotpCard*>().size() < 150);
    }

    void searchingAndClearingReuseTheSameCards()
    {
        storeAccounts(300);
        ShownPage shown;
        const auto alive = [&shown] {
            // Runs pending deleteLater calls first, so cards scheduled for deletion are gone
            // before the set is taken.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QList<TotpCard*> cards = shown.page.findChildren<TotpCard*>();
            return QSet<TotpCard*>(cards.cbegin(), cards.cend());
        };
        const QSet<TotpCard*> before = alive();
        auto* search = findNamed<QLineEdit>(shown.page, "totpSearch");

        // Newest first, "Service 299" and "Service 298" have no 7 in them, so "Service 297" leads.
        // The same card set before and after shows filtering reused the widgets.
        search->setText(QStringLiteral("7"));
        QCOMPARE(shown.card(0)->item().issuer, QStringLiteral("Service 297"));
        QCOMPARE(alive(), before);

        search->clear();
        QCOMPARE(shown.card(0)->item().issuer, QStringLiteral("Service 299"));
        QCOMPARE(alive(), before);
    }

    void cardsAreAsTallAsWhatTheyShow_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("revealed");
        QTest::newRow("plain") << "" << false << false;
        QTest::newRow("subtitle") << "alice" << false << false;
        QTest::newRow("linked") << "" << true << false;
        QTest::newRow("revealed") << "" << false << true;
        QTest::newRow("everything") << "alice" << true << true;
    }

    void cardsAreAsTallAsWhatTheyShow()
    {
        QFETCH(QString, label);
        QFETCH(bool, linked);
        QFETCH(bool, revealed);
        // The link is added through update after creation, because the draft has no link field
        // here.
        TotpItem item = TotpStore::addFromDraft(draft(QStringLiteral("ACME"), label));
        if (linked) {
            item.setLink(QStringLiteral("Finance"), QStringLiteral("Checking"));
            TotpStore::update(item);
        }
        ShownPage shown;
        if (revealed)
            findNamed<IconButton>(*shown.card(0), "totpCardReveal")->click();
        // Each combination of subtitle, link and revealed code must give a card exactly as tall as
        // its size hint.
        QCOMPARE(shown.card(0)->height(), shown.card(0)->sizeHint().height());
    }

    void theCountdownTurnsOrangeForTheLastFiveSeconds_data()
    {
        QTest::addColumn<int>("secondsLeft");
        QTest::addColumn<bool>("warning");
        QTest::newRow("6 left") << 6 << false;
        QTest::newRow("5 left") << 5 << true;
    }

    void theCountdownTurnsOrangeForTheLastFiveSeconds()
    {
        QFETCH(int, secondsLeft);
        QFETCH(bool, warning);
        TotpStore::addFromDraft(draft(QStringLiteral("ACME"), QString()));
        // The clock is set to 60 - secondsLeft, that is 54 or 55 seconds, both in the vector's
        // period. The boundary is five seconds left: 5 warns, 6 does not.
        m_platform.clock().setNow(QDateTime::fromSecsSinceEpoch(60 - secondsLeft, Qt::UTC));
        ShownPage shown;
        findNamed<IconButton>(*shown.card(0), "totpCardReveal")->click();
        TotpCountdown* countdown = shown.card(0)->countdown();
        QCOMPARE(countdown->isWarning(), warning);
        QCOMPARE(countdown->barColor(), warning ? AppColors::warning() : AppColors::primary());
    }

    void anAccountThatCannotBeOpenedShowsDashesAndCopiesNothing()
    {
        TotpItem broken = TotpStore::addFromDraft(draft(QStringLiteral("ACME"), QString()));
        // Replaces the stored encrypted secret with a value that cannot be opened, so computing
        // the code fails.
        broken.encryptedSecret = QStringLiteral("bm67UYTuQ8jjoBXf");
        TotpStore::update(broken);
        ShownPage shown;
        findNamed<IconButton>(*shown.card(0), "totpCardReveal")->click();
        QCOMPARE(shown.card(0)->shownCode(), QStringLiteral("------"));
        // Counts clipboard writes before the copy, so the test can prove the failed copy wrote
        // nothing and showed no snack.
        const int writes = m_platform.clipboard().writeCount();
        findNamed<IconButton>(*shown.card(0), "totpCardCopy")->click();
        QCOMPARE(m_platform.clipboard().writeCount(), writes);
        QVERIFY(shown.snackText().isEmpty());
    }

    void copyingPutsTheCodeOnTheClipboardWithTheWipe()
    {
        TotpStore::addFromDraft(draft(QStringLiteral("ACME"), QString()));
        ShownPage shown;
        // Copying does not need the code to be revealed first; the clipboard gets the digits
        // marked as secret, and a wipe is scheduled.
        findNamed<IconButton>(*shown.card(0), "totpCardCopy")->click();
        QCOMPARE(m_platform.clipboard().text(), QStringLiteral("287082"));
        QVERIFY(m_platform.clipboard().lastWasSecret());
        QVERIFY(ClipboardService::hasPendingWipe());
        QCOMPARE(shown.snackText(),
                 QStringLiteral("Verification code copied to clipboard, and will be cleared in 30s"));
    }

    void searchMatchesNamesDisplayNameAndLinkedEntry()
    {
        TotpStore::addFromDraft(draft(QString(), QString(), QStringLiteral("JBSWY3DPEHPK3PXP")));
        TotpItem linked = TotpStore::addFromDraft(draft(QStringLiteral("Bank"), QStringLiteral("bob")));
        linked.setLink(QStringLiteral("Finance"), QStringLiteral("Checking"));
        TotpStore::update(linked);
        ShownPage shown;
        auto* search = findNamed<QLineEdit>(shown.page, "totpSearch");
        // The first account has no names, so its title falls back to "TOTP" and the lowercase
        // search still finds it. "CHECK" then matches only the linked entry's "Checking",
        // case-insensitively.
        search->setText(QStringLiteral("totp"));
        QCOMPARE(shown.cards().size(), 1);
        QCOMPARE(shown.card(0)->item().issuer, QString());
        search->setText(QStringLiteral("CHECK"));
        QCOMPARE(shown.cards().size(), 1);
        QCOMPARE(shown.card(0)->item().issuer, QStringLiteral("Bank"));
        search->setText(QStringLiteral("nothing like it"));
        QVERIFY(shown.cards().isEmpty());
        QVERIFY(findNamed<QWidget>(shown.page, "totpNoResults")->isVisible());
    }

    void deletingAsksFirstAndCancelKeepsTheAccount()
    {
        TotpStore::addFromDraft(draft(QStringLiteral("ACME"), QString()));
        ShownPage shown;
        findNamed<IconButton>(*shown.card(0), "totpCardDelete")->click();
        auto* cancel = findNamed<QPushButton>(shown.page, "confirmDialogCancel");
        cancel->click();
        QCOMPARE(TotpStore::loadAll().size(), 1);
        // The dialog goes away asynchronously, so its absence is polled instead of checked at
        // once.
        QTRY_VERIFY(!shown.page.findChild<ConfirmDialog*>());

        findNamed<IconButton>(*shown.card(0), "totpCardDelete")->click();
        findNamed<QPushButton>(shown.page, "confirmDialogConfirm")->click();
        QVERIFY(TotpStore::loadAll().isEmpty());
        QTRY_VERIFY(findNamed<QWidget>(shown.page, "totpEmptyState")->isVisible());
    }

    void aDeleteTheStoreRefusesIsToldAndKeepsTheAccount()
    {
        TotpStore::addFromDraft(draft(QStringLiteral("ACME"), QString()));
        ShownPage shown;
        // Makes writes fail for the duration of the delete, then restores them before the checks.
        m_platform.keyValueStore().setFailingWrites(true);
        findNamed<IconButton>(*shown.card(0), "totpCardDelete")->click();
        findNamed<QPushButton>(shown.page, "confirmDialogConfirm")->click();
        m_platform.keyValueStore().setFailingWrites(false);

        // The refused delete is reported in a snack. The account stays both in the store and on
        // the page.
        QCOMPARE(shown.snackText(), QStringLiteral("Your changes could not be saved."));
        QCOMPARE(TotpStore::loadAll().size(), 1);
        QCOMPARE(shown.cards().size(), 1);
    }

    void tabGoesThroughEachCardAndThenItsButtons()
    {
        storeAccounts(4);
        ShownPage shown;
        // Focus only moves by Tab inside an active window, which the test sets explicitly.
        QApplication::setActiveWindow(&shown.page);
        QList<QWidget*> expected;
        for (TotpCard* card : shown.cards()) {
            expected << card;
            for (const char* button : {"totpCardReveal", "totpCardCopy", "totpCardDelete"})
                expected << findNamed<QWidget>(*card, button);
        }
        // Four cards, each with itself plus three buttons, give 16 stops, reached by 15 Tab
        // presses from the first card.
        QCOMPARE(expected.size(), 16);
        expected.first()->setFocus(Qt::TabFocusReason);

        QList<QWidget*> reached{shown.page.focusWidget()};
        for (qsizetype step = 1; step < expected.size(); ++step) {
            QTest::keyClick(shown.page.focusWidget(), Qt::Key_Tab);
            reached << shown.page.focusWidget();
        }
        QCOMPARE(reached, expected);
    }

    void aFocusRequestClearsTheSearchAndOpensTheViewerEveryTime()
    {
        TotpStore::addFromDraft(draft(QStringLiteral("First"), QString()));
        const TotpItem wanted =
            TotpStore::addFromDraft(draft(QStringLiteral("Second"), QString(), QStringLiteral("JBSWY3DPEHPK3PXP")));
        TotpStore::addFromDraft(draft(QStringLiteral("Third"), QString(), QStringLiteral("MFRGGZDFMZTWQ2LK")));
        ShownPage shown;
        // The search filters "Second" out first, so the request has to clear it to show the wanted
        // card.
        findNamed<QLineEdit>(shown.page, "totpSearch")->setText(QStringLiteral("Third"));

        TotpFocusRequest::focus(wanted.id);
        QVERIFY(findNamed<QLineEdit>(shown.page, "totpSearch")->text().isEmpty());
        QCOMPARE(shown.card(0)->item().id, wanted.id);
        // The requested card is shown first, revealed and highlighted while its viewer is open;
        // the highlight clears once the sheet closes.
        QVERIFY(shown.card(0)->isRevealed());
        QVERIFY(shown.card(0)->isHighlighted());
        QTRY_VERIFY(shown.viewer());
        QCOMPARE(shown.viewer()->item().id, wanted.id);

        shown.page.findChild<BottomSheet*>()->dismiss();
        QTRY_VERIFY(!shown.viewer());
        QTRY_VERIFY(!shown.card(0)->isHighlighted());

        // A second request for the same id after dismissal opens the viewer again, rather than
        // being treated as already handled.
        TotpFocusRequest::focus(wanted.id);
        QTRY_VERIFY(shown.viewer());
        QCOMPARE(shown.viewer()->item().id, wanted.id);
    }

    // The tab change that carried the request left the keyboard somewhere on the page; closing
    // the viewer leaves it on the card of the account it showed, not there.
    void closingTheRequestedViewerLeavesTheFocusOnItsCard()
    {
        TotpStore::addFromDraft(draft(QStringLiteral("First"), QString()));
        const TotpItem wanted =
            TotpStore::addFromDraft(draft(QStringLiteral("Second"), QString(), QStringLiteral("JBSWY3DPEHPK3PXP")));
        ShownPage shown;
        QApplication::setActiveWindow(&shown.page);
        // Puts the keyboard in the search field, where the tab change would have left it.
        findNamed<QLineEdit>(shown.page, "totpSearch")->setFocus(Qt::TabFocusReason);

        TotpFocusRequest::focus(wanted.id);
        QTRY_VERIFY(shown.viewer());
        // Escape goes to whatever has focus inside the sheet and closes it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!shown.viewer());
        QTRY_VERIFY(!shown.card(0)->isHighlighted());

        auto* focused = qobject_cast<TotpCard*>(QApplication::focusWidget());
        QVERIFY2(focused, qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                                 : QStringLiteral("nothing")));
        QCOMPARE(focused->item().id, wanted.id);
    }

    void aRequestMadeBeforeThePageExistsWinsOverTheGivenId()
    {
        const TotpItem given = TotpStore::addFromDraft(draft(QStringLiteral("Given"), QString()));
        const TotpItem requested =
            TotpStore::addFromDraft(draft(QStringLiteral("Requested"), QString(), QStringLiteral("JBSWY3DPEHPK3PXP")));
        // The request is made before the page exists, so it stays pending until the page consumes
        // it, overriding the id passed to the constructor.
        TotpFocusRequest::focus(requested.id);
        ShownPage shown(1200, given.id);
        QTRY_VERIFY(shown.viewer());
        QCOMPARE(shown.viewer()->item().id, requested.id);
        // Once handled, the request is no longer pending, so it cannot fire a second time.
        QVERIFY(!TotpFocusRequest::isPending());
    }

    void aPushedPageOpensItsAccountAndGoesBack()
    {
        const TotpItem item = TotpStore::addFromDraft(draft(QStringLiteral("ACME"), QString()));
        Navigator navigator;
        navigator.resize(1200, 800);
        // A widget underneath gives the navigator somewhere to go back to.
        navigator.push(new QWidget);
        auto* page = new TotpPage(item.id);
        navigator.push(page);
        navigator.show();
        // A page opened with an id has no sidebar.
        QVERIFY(!page->sidebar());
        QTRY_VERIFY(page->findChild<TotpViewSheet*>());
        page->findChild<BottomSheet*>()->dismiss();
        findNamed<IconButton>(*page, "totpBack")->click();
        // The back button pops the page, leaving only the first widget.
        QTRY_COMPARE(navigator.depth(), 1);
    }

    void theBackButtonSpeaksTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char* locale :
             {"ar", "de", "en", "es", "fr", "it", "ja", "ko", "nl", "pt", "zh", "zh_Hant_HK", "zh_Hant_TW"})
            QTest::newRow(locale) << QString::fromLatin1(locale);
    }

    // Qt's own translations have no word for it, so it comes from the app's catalogue.
    void theBackButtonSpeaksTheInterfaceLanguage()
    {
        QFETCH(QString, locale);
        const TotpItem item = TotpStore::addFromDraft(draft(QStringLiteral("ACME"), QString()));
        // The holder supplies the catalogue for the locale; parenting the page to it ties the
        // page's lifetime to the holder.
        CatalogueHolder holder(locale);
        auto* page = new TotpPage(item.id);
        page->setParent(&holder);
        auto* button = findNamed<IconButton>(*page, "totpBack");

        // The expected text is the app catalogue's word for "back" in the same locale. The
        // button's accessible name and its tooltip must both match it.
        const QString back = lookupAppLocalizations(*AppLocale::fromString(locale))->commonBack();
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), back);
        QCOMPARE(button->toolTip(), back);
    }

    void aRequestForAnUnknownIdIsDropped()
    {
        TotpStore::addFromDraft(draft(QStringLiteral("ACME"), QString()));
        ShownPage shown;
        TotpFocusRequest::focus(QStringLiteral("no-such-id"));
        // Gives any queued handling time to run before checking that no viewer opened and nothing
        // stays pending.
        QTest::qWait(100);
        QVERIFY(!shown.viewer());
        QVERIFY(!TotpFocusRequest::isPending());
    }

private:
    // Fake platform services shared by every test function; init() resets the parts the tests
    // change.
    PlatformFixture m_platform;
};

} // namespace test_totp_page

QUILLBOX_TEST_MAIN(test_totp_page::TestTotpPage)
#include "test_totp_page.moc"
