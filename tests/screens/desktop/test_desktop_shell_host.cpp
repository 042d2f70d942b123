/*
 * Drives a desktop shell host and the hide-to-background tip scope around it through a real
 * DesktopShellService, on the fake window, tray and key-value store that LockFixture supplies.
 * init wires the service, its auto-start dependency and a method channel whose handler shows and
 * focuses the fake window. build then wraps a plain app widget in the host and puts the host
 * inside the scope. Most cases go through requestQuickSearch and then check which panel the host
 * shows, the window's size and visibility, and where keyboard focus lands. Others check what
 * closing, the tray or a close request does.
 */
#include "catalogue_holder.h"
#include "core/desktop/auto_start_service.h"
#include "core/desktop/desktop_shell_service.h"
#include "find_named.h"
#include "lock_fixture.h"
#include "platform/method_channel.h"
#include "screens/desktop/desktop_hide_tip_scope.h"
#include "screens/desktop/desktop_shell_host.h"
#include "screens/desktop/quick_password_search_panel.h"
#include "screens/lock/quick_search_unlock_panel.h"
#include "test_program.h"
#include "ui/controls/ui_animations.h"
#include "ui/dialogs/dialog_card.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace test_desktop_shell_host {

using namespace Qt::StringLiterals;

// The host and the tip scope over a service of their own on in-memory facilities; the test plays
// the host program's side of the channel.
class TestDesktopShellHost : public QObject
{
    Q_OBJECT

private:
    // The fixture is made first and reset last because the fake window reached through window()
    // and the channel handler both live inside it.
    std::unique_ptr<LockFixture> m_lock;
    // No case reads it; it is kept alive through each case so calls on the channel have a handler.
    std::unique_ptr<MethodChannel> m_shellHost;
    std::unique_ptr<AutoStartService> m_autoStart;
    std::unique_ptr<DesktopShellService> m_service;
    std::unique_ptr<DesktopHideTipScope> m_scope;
    // Neither raw pointer is deleted directly; cleanup releases only the scope built around them.
    DesktopShellHost* m_host = nullptr;
    QWidget* m_app = nullptr;

    // The channel handler and the assertions read this one fake window, so a show or focus from
    // the channel is exactly what the checks see.
    FakeWindowControl& window() { return m_lock->platform.windowControl(); }

    void build()
    {
        m_app = new QWidget;
        m_app->setObjectName(QStringLiteral("appUnderTheLock"));
        // The host and the scope take the service by reference, so the service made in init must
        // outlive both.
        m_host = new DesktopShellHost(m_app, *m_service);
        m_scope = std::make_unique<DesktopHideTipScope>(m_host, *m_service);
        m_scope->resize(560, 520);
        m_scope->show();
        // Waiting for exposure keeps the focus, active-window and visibility checks from running
        // against an unmapped window.
        QVERIFY(QTest::qWaitForWindowExposed(m_scope.get()));
    }

    // Null both when no panel is shown and when the shown panel is of another type, so it works as
    // a type check inside QVERIFY.
    template <typename Panel> Panel* shownPanel() { return qobject_cast<Panel*>(m_host->quickSearchPanel()); }

    void requestQuickSearch()
    {
        // The host's mode and the service's window flag both change after the request returns,
        // hence a retrying check on each.
        m_service->requestQuickSearch();
        QTRY_VERIFY(m_host->isQuickSearchMode());
        QTRY_VERIFY(m_service->isQuickSearchWindowActive());
    }

    void lockWithPasscode()
    {
        // A stored passcode, security turned on and a last unlock sixty kMinute units back
        // together make isUnlockNeeded report true once the host is built.
        m_lock->storePasscode();
        m_lock->setSecurity(true);
        m_lock->setLastUnlockAgo(60 * kMinute);
    }

private slots:
    // With animations off, panel swaps and window changes finish without waiting on transitions.
    void initTestCase() { UiAnimations::setEnabled(false); }

    void init()
    {
        m_lock = std::make_unique<LockFixture>();
        m_shellHost = std::make_unique<MethodChannel>(QStringLiteral("quillbox/desktop_shell"));
        // The handler answers every method call the same way, without looking at the call: it
        // shows and focuses the fake window and reports success.
        m_shellHost->setMethodCallHandler([this](const MethodCall&) {
            window().show();
            window().focus();
            return MethodResult::success();
        });
        m_autoStart = std::make_unique<AutoStartService>();
        m_service = std::make_unique<DesktopShellService>(*m_autoStart);
        m_service->initialize();
    }

    void cleanup()
    {
        // Reset order follows the dependencies: the scope uses the service, the service was given
        // the auto-start service, and the channel handler reaches into the lock fixture.
        m_scope.reset();
        m_service.reset();
        m_autoStart.reset();
        m_shellHost.reset();
        m_lock.reset();
    }

    void withoutALockTheSearchReplacesTheKeypad()
    {
        build();
        requestQuickSearch();
        QTRY_VERIFY(shownPanel<QuickPasswordSearchPanel>());
        QVERIFY(!m_host->isUnlockNeeded());
        // The search panel takes the app's place, so the app widget is hidden and the window takes
        // kQuickSearchSize.
        QVERIFY(m_app->isHidden());
        QCOMPARE(window().bounds().size(), DesktopShellService::kQuickSearchSize);

        m_host->closeQuickSearch();
        QVERIFY(!m_host->isQuickSearchMode());
        QVERIFY(!m_service->isQuickSearchWindowActive());
        QVERIFY(!window().isVisible());
        QVERIFY(m_app->isVisibleTo(m_scope.get()));
        // The panel goes away after closeQuickSearch returns, not during the call, so only this
        // check retries.
        QTRY_VERIFY(!m_host->quickSearchPanel());
    }

    void aLockedAppShowsTheKeypadUntilUnlocked()
    {
        lockWithPasscode();
        build();
        requestQuickSearch();
        QVERIFY(shownPanel<QuickSearchUnlockPanel>());
        // One pass of the event loop lets pending events settle before the unlock flag is read.
        QTest::qWait(0);
        QVERIFY(m_host->isUnlockNeeded());

        // Reports a successful unlock; the search panel then replaces the keypad and the lock no
        // longer requires unlocking.
        m_host->onQuickSearchUnlocked();
        QTRY_VERIFY(shownPanel<QuickPasswordSearchPanel>());
        QVERIFY(!LockService::isUnlockRequired());
    }

    void theKeyboardStartsInTheActiveWindow_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::newRow("search, English") << u"en"_s << false << u"quickSearchField"_s << QAccessible::EditableText;
        QTest::newRow("search, Arabic") << u"ar"_s << false << u"quickSearchField"_s << QAccessible::EditableText;
        QTest::newRow("keypad, English") << u"en"_s << true << u"passcodeKey1"_s << QAccessible::Button;
        QTest::newRow("keypad, Arabic") << u"ar"_s << true << u"passcodeKey1"_s << QAccessible::Button;
    }

    // What assistive technology reads: the window is the active one, and the control the keyboard
    // starts on is the focused object, a named field or key rather than the panel around it.
    void theKeyboardStartsInTheActiveWindow()
    {
        QFETCH(QString, locale);
        QFETCH(bool, locked);
        QFETCH(QString, focused);
        QFETCH(QAccessible::Role, role);
        // Held for the whole case so the panels are built in that language; the Arabic rows run
        // the same checks right to left.
        const CatalogueHolder holder(locale);
        if (locked)
            lockWithPasscode();
        build();
        // QApplication reports a focus widget only for the active window, so the scope is made
        // active before the request.
        QApplication::setActiveWindow(m_scope.get());
        requestQuickSearch();
        QTRY_VERIFY(m_host->quickSearchPanel());
        // The keypad stands until the lock has answered; the search then takes its place.
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focused);
        // The focused widget must sit inside the panel, not merely share its object name with a
        // widget elsewhere.
        QVERIFY(m_host->quickSearchPanel()->isAncestorOf(QApplication::focusWidget()));

        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        QCOMPARE(control->role(), role);
        QVERIFY(control->state().focused);
        QVERIFY(!control->text(QAccessible::Name).isEmpty());
        QVERIFY(QAccessible::queryAccessibleInterface(m_scope.get())->state().active);
    }

    void aRequestBeforeTheHostOpensAfterItsFirstFrame()
    {
        m_service->requestQuickSearch();
        // The request is made before any host exists; the service keeps it pending, and the new
        // host, built over a fresh app widget, enters quick search only once events run.
        const std::unique_ptr<DesktopShellHost> host = std::make_unique<DesktopShellHost>(new QWidget, *m_service);
        QVERIFY(!host->isQuickSearchMode());
        QTRY_VERIFY(host->isQuickSearchMode());
        // The host already consumed the pending request, so a second consume finds none.
        QVERIFY(!m_service->consumePendingQuickSearch());
    }

    void aSecondRequestKeepsThePanelAndItsQuery()
    {
        build();
        requestQuickSearch();
        QTRY_VERIFY(shownPanel<QuickPasswordSearchPanel>());
        QWidget* panel = m_host->quickSearchPanel();
        findNamed<QLineEdit>(*panel, "quickSearchField")->setText(QStringLiteral("mail"));
        // Growing the window to 900×700 makes the second request's restore of kQuickSearchSize
        // observable.
        window().setBounds(QRect(0, 0, 900, 700));

        m_service->requestQuickSearch();
        QTRY_COMPARE(window().bounds().size(), DesktopShellService::kQuickSearchSize);
        // The same panel object survives the second request, so the typed query is still in its
        // field.
        QCOMPARE(m_host->quickSearchPanel(), panel);

        // Closed and opened again, the new panel starts with the query.
        m_host->closeQuickSearch();
        requestQuickSearch();
        QTRY_VERIFY(shownPanel<QuickPasswordSearchPanel>());
        QCOMPARE(findNamed<QLineEdit>(*m_host->quickSearchPanel(), "quickSearchField")->text(), QStringLiteral("mail"));
    }

    void escapeInThePanelHidesTheWindow()
    {
        build();
        requestQuickSearch();
        QTRY_VERIFY(shownPanel<QuickPasswordSearchPanel>());
        // Escape in the field closes at once, so mode and window visibility are checked without
        // retrying.
        QTest::keyClick(findNamed<QLineEdit>(*m_host->quickSearchPanel(), "quickSearchField"), Qt::Key_Escape);
        QVERIFY(!m_host->isQuickSearchMode());
        QVERIFY(!window().isVisible());
    }

    void trayShowLeavesQuickSearchWithTheTabsAsTheyWere()
    {
        build();
        requestQuickSearch();
        // A tray "show_window" click leaves quick search and brings the app back in a visible
        // window that is not kept on top.
        m_lock->platform.tray().click(QStringLiteral("show_window"));
        QTRY_VERIFY(!m_host->isQuickSearchMode());
        QVERIFY(m_app->isVisibleTo(m_scope.get()));
        QVERIFY(window().isVisible());
        QVERIFY(!window().isAlwaysOnTop());
    }

    void trayLabelsAreSentOnlyWhenTheyChange()
    {
        // Counted from before build, because the fixture may already have built menus.
        const int builds = m_lock->platform.tray().menuBuilds();
        build();
        QCOMPARE(m_lock->platform.tray().menuBuilds(), builds + 1);
        QEvent languageChange(QEvent::LanguageChange);
        // A language change that leaves the labels as they were must not rebuild the tray menu.
        QCoreApplication::sendEvent(m_host, &languageChange);
        QCOMPARE(m_lock->platform.tray().menuBuilds(), builds + 1);
    }

    void theTipShowsBeforeTheWindowHides_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Got it") << true;
        QTest::newRow("Escape") << false;
    }

    void theTipShowsBeforeTheWindowHides()
    {
        QFETCH(bool, byButton);
        build();
        // Simulates the user closing the window; the scope shows the tip first, and the window
        // stays up until the tip is dismissed.
        emit window().closeRequested();
        DialogCard* tip = nullptr;
        QTRY_VERIFY((tip = m_scope->findChild<DialogCard*>(QStringLiteral("hideToBackgroundTipDialog"))));
        QVERIFY(m_scope->isTipOpen());
        QVERIFY(window().isVisible());
        QStringList shown;
        for (const QLabel* label : tip->findChildren<QLabel*>())
            shown << label->text();
        // Every label's text is joined so the hotkey check passes wherever in the card that text
        // sits.
        QVERIFY2(shown.join(u'\n').contains(DesktopShellService::kHotkeyText),
                 qPrintable(u"the tip names the hotkey that works here: "_s + shown.join(u'\n')));
        if (byButton)
            findNamed<QPushButton>(*tip, "messageDialogButton")->click();
        else
            QTest::keyClick(tip, Qt::Key_Escape);
        // Either way of dismissing hides the window, closes the tip and stores kTipDayKey.
        QVERIFY(!window().isVisible());
        QVERIFY(!m_scope->isTipOpen());
        QVERIFY(m_lock->platform.keyValueStore().contains(DesktopShellService::kTipDayKey));
    }
};

} // namespace test_desktop_shell_host

QUILLBOX_TEST_MAIN(test_desktop_shell_host::TestDesktopShellHost)
#include "test_desktop_shell_host.moc"
