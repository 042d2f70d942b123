/*
 * Builds the app's desktop shell for real on an X server and checks that requestQuickSearch leaves
 * the quick search in charge of the keyboard. build assembles a MainHostWindow with a
 * QtWindowControl installed in Platform, the desktop shell channel and services, and a widget tree
 * in which a DesktopShellHost wraps a plain main-window field; the window is then activated with
 * that field focused. Rows cover two locales, one of them right-to-left, an app locked or unlocked
 * through a LockFixture made before build, and a window hidden or active when the request comes.
 * Animations are off for the whole run, and cleanup tears the window down before the services, the
 * channel and the lock.
 */
#include "catalogue_holder.h"
#include "core/desktop/auto_start_service.h"
#include "core/desktop/desktop_shell_service.h"
#include "desktop_shell_handler.h"
#include "lock_fixture.h"
#include "main_host_window.h"
#include "platform/linux/widgets/qt_window_control.h"
#include "platform/method_channel.h"
#include "platform/platform.h"
#include "screens/desktop/desktop_hide_tip_scope.h"
#include "screens/desktop/desktop_shell_host.h"
#include "test_program.h"
#include "ui/controls/ui_animations.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace test_quick_search_focus {

using namespace Qt::StringLiterals;

// On a real X server, with the host's own window, window control and channel: however the hotkey
// finds the app, the quick search is the active window and its field, or its keypad while the app
// is locked, has the keyboard focus.
class TestQuickSearchFocus : public QObject
{
    Q_OBJECT

private:
    // Made in each case before build, so the lock state is in place before the shell is assembled.
    std::unique_ptr<LockFixture> m_lock;
    std::unique_ptr<MethodChannel> m_desktopShell;
    std::unique_ptr<AutoStartService> m_autoStart;
    std::unique_ptr<DesktopShellService> m_service;
    std::unique_ptr<MainHostWindow> m_window;
    // Raw pointers into the widget tree under m_window, valid until cleanup resets the window.
    DesktopShellHost* m_host = nullptr;
    QLineEdit* m_mainField = nullptr;

    void build(const QString& locale)
    {
        m_window = std::make_unique<MainHostWindow>();
        // Platform's window control is set to one over this window before the shell services are
        // made.
        Platform::setWindowControl(std::make_unique<QtWindowControl>(m_window.get()));
        m_desktopShell = std::make_unique<MethodChannel>(DesktopShellHandler::channelName());
        // The channel must carry the shell handler before the services are initialized.
        m_desktopShell->setMethodCallHandler(&DesktopShellHandler::handle);
        m_autoStart = std::make_unique<AutoStartService>();
        m_service = std::make_unique<DesktopShellService>(*m_autoStart);
        m_service->initialize();

        auto* holder = new CatalogueHolder(locale);
        // "ar" gets the right-to-left layout; every other locale gets left-to-right.
        holder->setLayoutDirection(locale == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        auto* app = new QWidget;
        m_mainField = new QLineEdit;
        m_mainField->setObjectName(u"fieldOfTheMainWindow"_s);
        (new QVBoxLayout(app))->addWidget(m_mainField);
        // The host wraps the plain main widget, and the hide-tip scope wraps the host inside the
        // holder that becomes the central widget.
        m_host = new DesktopShellHost(app, *m_service);
        (new QVBoxLayout(holder))->addWidget(new DesktopHideTipScope(m_host, *m_service));
        m_window->setCentralWidget(holder);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The focus starts on a field outside the quick search, so the cases can see it move.
        m_mainField->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), m_mainField);
    }

private slots:
    // Off for every case, so panels appear without waiting on transitions.
    void initTestCase() { UiAnimations::setEnabled(false); }

    void cleanup()
    {
        // The window goes before the services it was built with, and the lock fixture goes last.
        m_window.reset();
        m_service.reset();
        m_autoStart.reset();
        m_desktopShell.reset();
        m_lock.reset();
    }

    void theQuickSearchTakesTheFocusHoweverItOpens_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("fromHidden");
        // Eight rows from every locale, lock state and starting point, named like "ar, locked,
        // from the hidden window".
        for (const QString& locale : {u"en"_s, u"ar"_s}) {
            for (const bool locked : {false, true}) {
                for (const bool fromHidden : {false, true}) {
                    const QString name = locale + (locked ? u", locked"_s : u", unlocked"_s) +
                                         (fromHidden ? u", from the hidden window"_s : u", over the active window"_s);
                    QTest::newRow(qPrintable(name)) << locale << locked << fromHidden;
                }
            }
        }
    }

    void theQuickSearchTakesTheFocusHoweverItOpens()
    {
        QFETCH(QString, locale);
        QFETCH(bool, locked);
        QFETCH(bool, fromHidden);
        m_lock = std::make_unique<LockFixture>();
        // A locked row stores a passcode, turns security on and dates the last unlock 60 minutes
        // back.
        if (locked) {
            m_lock->storePasscode();
            m_lock->setSecurity(true);
            m_lock->setLastUnlockAgo(60 * kMinute);
        }
        build(locale);
        // A failed check inside build only returns from build, so the case has to stop here.
        if (QTest::currentTestFailed())
            return;
        if (fromHidden) {
            m_window->hide();
            // Once the window is hidden, no window of the app may hold the focus.
            QTRY_VERIFY(!QGuiApplication::focusWindow());
        }

        // The one step under test: every row opens the quick search the same way, whatever state
        // it left the window in.
        m_service->requestQuickSearch();

        QTRY_VERIFY(m_service->isQuickSearchWindowActive());
        const QString shown = locked ? u"quickSearchUnlockPanel"_s : u"quickPasswordSearchPanel"_s;
        // The panel's object name tells which panel is open: the unlock panel when locked, the
        // search panel otherwise; while no panel exists the name compares as empty.
        QTRY_COMPARE(m_host->quickSearchPanel() ? m_host->quickSearchPanel()->objectName() : QString(), shown);
        QWidget* panel = m_host->quickSearchPanel();
        QTRY_VERIFY2(m_window->isActiveWindow(), "the quick search is not the active window");
        QCOMPARE(QGuiApplication::focusWindow(), m_window->windowHandle());
        QTRY_VERIFY2(QApplication::focusWidget() && panel->isAncestorOf(QApplication::focusWidget()),
                     "nothing of the quick search has the focus");
        QWidget* focus = QApplication::focusWidget();
        // The focus widget must hold the focus itself, not just be reported as the application's
        // focus widget.
        QVERIFY(focus->hasFocus());
        // Locked, the first passcode key takes the focus; unlocked, the search field does.
        if (locked)
            QCOMPARE(focus->objectName(), u"passcodeKey1"_s);
        else
            QCOMPARE(focus->objectName(), u"quickSearchField"_s);

        // Tab must move the focus to another widget that is still inside the panel.
        QTest::keyClick(focus, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        QVERIFY2(next && next != focus && panel->isAncestorOf(next), "Tab does not move within the quick search");
    }
};

} // namespace test_quick_search_focus

QUILLBOX_TEST_MAIN(test_quick_search_focus::TestQuickSearchFocus)
#include "test_quick_search_focus.moc"
