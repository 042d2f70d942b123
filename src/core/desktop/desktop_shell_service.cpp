/*
 * Keeps the app resident: a close request becomes a hide, preceded by a tip at most once a day,
 * the tray menu and global hotkey drive show, quick search, auto-start and quit, and the main
 * window turns into a small on-top quick-search window and back. Presenting saves the window
 * bounds in m_savedBounds, calls the native side over the method channel, retries focus on a
 * timer, then resizes and centres; finishPresentation then answers every queued
 * whenQuickSearchWindowReady caller. Dismiss, show or a focus from elsewhere puts the saved bounds
 * back. Quitting commits open edits, waits for their questions, then releases hotkey, tray and
 * window and calls the exit action.
 */
#include "core/desktop/desktop_shell_service.h"

#include "core/clipboard/clipboard_service.h"
#include "core/desktop/auto_start_service.h"
#include "core/links/vault_entry_operations.h"
#include "core/logging/log_categories.h"
#include "core/totp/totp_editor_kept.h"
#include "core/vault/open_edits.h"
#include "platform/clock.h"
#include "platform/hotkey.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"
#include "platform/screen_info.h"
#include "platform/tray.h"
#include "platform/window_control.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaMethod>
#include <exception>

namespace {

// Name of the method channel that carries the native presentQuickSearch call in
// presentQuickSearchWindow.
const QString kChannelName = QStringLiteral("quillbox/desktop_shell");

// The result is the failure text handed to finishPresentation, where non-empty text marks the
// presentation as failed.
QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

void logFailure(const QString& prefix, const std::exception& error)
{
    qCWarning(lcDesktop).noquote() << prefix + errorText(error);
}

// Runs `step`; a failure is logged after `prefix` and goes no further.
template <typename Step> void tryLogged(const QString& prefix, Step step)
{
    try {
        step();
    } catch (const std::exception& error) {
        logFailure(prefix, error);
    }
}

// Text for the warning logged when the native call fails: "not implemented" for that kind,
// otherwise "code: message".
QString describeChannelFailure(const MethodResult& result)
{
    if (result.kind() == MethodResult::Kind::NotImplemented)
        return QStringLiteral("not implemented");
    return result.errorCode() + QStringLiteral(": ") + result.errorMessage();
}

} // namespace

QKeySequence DesktopShellService::hotkey()
{
    // Must stay in step with kHotkeyText, which is how the tray menu spells this shortcut.
    return QKeySequence(Qt::META | Qt::CTRL | Qt::Key_P);
}

DesktopShellService& DesktopShellService::instance()
{
    // Built on the first call and bound to the AutoStartService singleton, which it holds by
    // reference for its whole life.
    static DesktopShellService service(AutoStartService::instance());
    return service;
}

DesktopShellService::DesktopShellService(AutoStartService& autoStart)
    : m_autoStart(autoStart), m_channel(kChannelName), m_exit(&QCoreApplication::exit)
{
    // A single shot that limits how long a hide waits for the tip's answer. On expiry the waiter
    // is taken out and called with false, so the hide goes ahead and today is not recorded.
    m_tipTimeout.setSingleShot(true);
    m_tipTimeout.setInterval(kTipWaitMilliseconds);
    connect(&m_tipTimeout, &QTimer::timeout, this, [this] {
        if (auto waiter = std::exchange(m_tipWaiter, nullptr))
            waiter(false);
    });
}

void DesktopShellService::setExitAction(std::function<void(int)> exit)
{
    m_exit = std::move(exit);
}

void DesktopShellService::initialize()
{
    // m_initialized is set only on the last line, so a throw from window control leaves it false
    // and a later call starts again; the UniqueConnection flags keep those repeats from doubling
    // the member-function connections.
    if (m_initialized)
        return;

    WindowControl& window = Platform::windowControl();
    // With closing prevented, a close arrives as closeRequested, which onWindowCloseRequested
    // answers by hiding.
    window.setPreventClose(true);
    connect(&window, &WindowControl::focused, this, &DesktopShellService::onWindowFocused, Qt::UniqueConnection);
    connect(&window, &WindowControl::closeRequested, this, &DesktopShellService::onWindowCloseRequested,
            Qt::UniqueConnection);

    // At start-up an absent stored day clears m_tipDay; later reads pass false and keep it.
    loadTipDay(true);

    tryLogged(QStringLiteral("DesktopShellService hotkey init failed: "), [this] {
        connect(&Platform::hotkey(), &Hotkey::pressed, this, &DesktopShellService::requestQuickSearch,
                Qt::UniqueConnection);
        registerHotkey();
    });

    tryLogged(QStringLiteral("DesktopShellService tray init failed: "), [this] {
        Tray& tray = Platform::tray();
        connect(&tray, &Tray::iconPressed, this, &DesktopShellService::onTrayIconPressed, Qt::UniqueConnection);
        connect(&tray, &Tray::menuItemClicked, this, &DesktopShellService::onTrayMenuItemClicked, Qt::UniqueConnection);
        tray.setIcon(QGuiApplication::windowIcon());
        tray.setToolTip(QStringLiteral("Orvella Local"));
        rebuildTrayMenu();
    });

    // The tray menu is rebuilt whenever auto-start changes, which is how the result of
    // toggleAutoStart reaches the check mark.
    connect(&m_autoStart, &AutoStartService::enabledChanged, this, [this] {
        tryLogged(QStringLiteral("DesktopShellService tray menu update failed: "), [this] { rebuildTrayMenu(); });
    });
    m_initialized = true;
}

void DesktopShellService::registerHotkey()
{
    Hotkey& hotkeys = Platform::hotkey();
    // Everything is unregistered first, so a repeat call (ensureHotkeyRegistered) leaves exactly
    // this one hotkey registered.
    hotkeys.unregisterAll();
    hotkeys.registerHotkey(hotkey());
}

void DesktopShellService::ensureHotkeyRegistered()
{
    tryLogged(QStringLiteral("DesktopShellService.ensureHotkeyRegistered failed: "), [this] { registerHotkey(); });
}

QList<TrayMenuItem> DesktopShellService::trayMenu() const
{
    const auto item = [](const char* key, const QString& label) {
        TrayMenuItem made;
        made.key = QLatin1String(key);
        made.label = label;
        return made;
    };
    // The same separator value appears twice in the list below.
    TrayMenuItem separator;
    separator.separator = true;
    TrayMenuItem autoStart = item("auto_start", m_trayLabels.launchAtStartup);
    autoStart.checkable = true;
    // Read at build time, so each rebuild shows the service's current state.
    autoStart.checked = m_autoStart.enabled();
    // These keys are the ones onTrayMenuItemClicked dispatches on; the tab sets the shortcut text
    // apart from the label.
    return {
        item("show_window", m_trayLabels.showWindow),
        item("quick_search", m_trayLabels.quickSearch + u'\t' + kHotkeyText),
        separator,
        autoStart,
        separator,
        item("quit_app", m_trayLabels.quit),
    };
}

void DesktopShellService::rebuildTrayMenu()
{
    Platform::tray().setMenu(trayMenu());
}

void DesktopShellService::updateTrayLabels(const TrayLabels& labels)
{
    // The labels are not stored before initialize, so a caller has to send them again once the
    // tray exists.
    if (!m_initialized)
        return;
    m_trayLabels = labels;
    rebuildTrayMenu();
}

void DesktopShellService::onTrayIconPressed()
{
    Platform::tray().popUpMenu();
}

void DesktopShellService::onTrayMenuItemClicked(const QString& key)
{
    qCDebug(lcDesktop).noquote() << QStringLiteral("DesktopShellService.onTrayMenuItemClicked key=") + key;
    // An unknown key is logged above and otherwise ignored.
    if (key == QLatin1String("show_window"))
        showMainWindow();
    else if (key == QLatin1String("quick_search"))
        requestQuickSearch();
    else if (key == QLatin1String("auto_start"))
        toggleAutoStart();
    else if (key == QLatin1String("quit_app"))
        quitApp();
}

void DesktopShellService::toggleAutoStart()
{
    const bool wanted = !m_autoStart.enabled();
    // The check mark follows the service's change notice, so a failed set leaves it as it was.
    m_autoStart.setEnabled(wanted, {this, [wanted](bool done) {
                                        // The callback only logs the outcome and changes no state.
                                        const QString value = wanted ? QStringLiteral("true") : QStringLiteral("false");
                                        if (done)
                                            qCDebug(lcDesktop).noquote()
                                                << QStringLiteral("DesktopShellService._toggleAutoStart → success: ") +
                                                       value;
                                        else
                                            qCWarning(lcDesktop).noquote()
                                                << QStringLiteral("DesktopShellService._toggleAutoStart → failed "
                                                                  "to set auto-start to ") +
                                                       value;
                                    }});
}

void DesktopShellService::emitLater(void (DesktopShellService::*signal)())
{
    // Queued, so the signal fires on a later pass of the event loop, after the operation that
    // raised it has returned.
    QMetaObject::invokeMethod(
        this, [this, signal] { emit(this->*signal)(); }, Qt::QueuedConnection);
}

template <typename Signal> bool DesktopShellService::hasListener(Signal signal) const
{
    // Lets callers skip emitting when no slot is connected, because a queued signal with no
    // listener would simply be lost.
    return isSignalConnected(QMetaMethod::fromSignal(signal));
}

void DesktopShellService::requestQuickSearch()
{
    // The flag is set even when nobody listens, so a view that connects later can pick the request
    // up through consumePendingQuickSearch.
    m_quickSearchPending = true;
    if (hasListener(&DesktopShellService::quickSearchRequested))
        emitLater(&DesktopShellService::quickSearchRequested);
}

bool DesktopShellService::consumePendingQuickSearch()
{
    // Returns the old value and clears it, so each request is taken up at most once.
    return std::exchange(m_quickSearchPending, false);
}

void DesktopShellService::clearPendingQuickSearch()
{
    m_quickSearchPending = false;
}

void DesktopShellService::whenQuickSearchWindowReady(AsyncReply<bool> reply)
{
    // While a presentation runs, callers are queued until finishPresentation. Otherwise they get
    // the latest result at once, which is true before any presentation has happened.
    if (m_presentationPending)
        m_readyWaiters.append(std::move(reply));
    else
        reply(m_presentationSucceeded);
}

void DesktopShellService::presentQuickSearchWindow(AsyncReply<QString> done)
{
    // Set before anything else, so readiness queries made during the asynchronous steps below are
    // queued rather than answered early.
    m_presentationPending = true;
    try {
        WindowControl& window = Platform::windowControl();
        if (!m_quickSearchActive) {
            // A second quick search before the next restore keeps the normal window's bounds.
            if (!m_savedBounds)
                m_savedBounds = window.bounds();
            m_quickSearchActive = true;
        }
        window.setAlwaysOnTop(true);
    } catch (const std::exception& error) {
        // An early failure still goes through finishPresentation, so queued waiters are answered
        // with false and done receives the error.
        finishPresentation(errorText(error), done);
        return;
    }
    // If the native call fails or is not implemented, plain show and focus are used instead; both
    // paths then go on to the same focus wait.
    m_channel.invokeMethod(QStringLiteral("presentQuickSearch"), QCborValue(QCborValue::Null),
                           {this, [this, done](const MethodResult& result) {
                                try {
                                    if (!result.isSuccess()) {
                                        qCWarning(lcDesktop).noquote()
                                            << QStringLiteral("native presentQuickSearch failed, falling back: ") +
                                                   describeChannelFailure(result);
                                        Platform::windowControl().show();
                                        Platform::windowControl().focus();
                                    }
                                } catch (const std::exception& error) {
                                    finishPresentation(errorText(error), done);
                                    return;
                                }
                                waitForFocus(kFocusAttempts, done);
                            }});
}

void DesktopShellService::waitForFocus(int attemptsLeft, AsyncReply<QString> done)
{
    try {
        WindowControl& window = Platform::windowControl();
        // With kFocusAttempts 12 and 50 ms apart, an unfocused window gets up to 12 more focus
        // calls, about 600 ms in all. After that it is resized and centred whether it has the
        // focus or not.
        if (attemptsLeft > 0 && !window.isFocused()) {
            window.focus();
            QTimer::singleShot(kFocusRetryMilliseconds, this,
                               [this, attemptsLeft, done] { waitForFocus(attemptsLeft - 1, done); });
            return;
        }
        // The top-left corner is kept and only the size becomes 560 by 520; centreWindow then
        // moves the window.
        window.setBounds(QRect(window.bounds().topLeft(), kQuickSearchSize));
        centreWindow();
    } catch (const std::exception& error) {
        finishPresentation(errorText(error), done);
        return;
    }
    finishPresentation({}, done);
}

void DesktopShellService::centreWindow()
{
    WindowControl& window = Platform::windowControl();
    QRect bounds = window.bounds();
    const QList<DisplayInfo> displays = Platform::screenInfo().displays();
    std::optional<DisplayInfo> display;
    // Uses the first display whose frame holds the window's centre, then falls back to the primary
    // display; with neither, the window is not moved.
    for (const DisplayInfo& candidate : displays) {
        if (candidate.frame.contains(bounds.center())) {
            display = candidate;
            break;
        }
    }
    if (!display)
        display = Platform::screenInfo().primaryDisplay();
    if (!display)
        return;
    // The size is kept and only the position changes. A 560 by 520 window on a visible frame at
    // (0,0) of 1920 by 1040 gets centre (959,519) and top-left (680,260).
    bounds.moveCenter(display->visibleFrame.center());
    window.setBounds(bounds);
}

void DesktopShellService::finishPresentation(const QString& error, const AsyncReply<QString>& done)
{
    // Only the first finish after a present updates the result and answers the waiters; done is
    // called every time.
    if (m_presentationPending) {
        m_presentationPending = false;
        m_presentationSucceeded = error.isEmpty();
        // The list is emptied before the waiters run, so a waiter that queues itself again is not
        // caught in this loop.
        for (const AsyncReply<bool>& waiter : std::exchange(m_readyWaiters, {}))
            waiter(m_presentationSucceeded);
    }
    done(error);
}

void DesktopShellService::dismissQuickSearchWindow()
{
    // Does nothing unless quick search is active, so the normal window is never hidden from here.
    if (!m_quickSearchActive)
        return;
    m_quickSearchActive = false;
    WindowControl& window = Platform::windowControl();
    window.hide();
    window.setAlwaysOnTop(false);
    // The normal bounds come back while the window is hidden: shown at the panel's narrow size
    // first, the screens would take the narrow layout for a moment, and the tab frame would move
    // the user from the authenticator tab to the security tab.
    restoreSavedBounds();
}

void DesktopShellService::endQuickSearchByHiding()
{
    dismissQuickSearchWindow();
    // Tells the quick-search view to close itself once this call has returned.
    emitLater(&DesktopShellService::forceCloseQuickSearchRequested);
}

void DesktopShellService::showMainWindow()
{
    // Showing the main window ends quick search without hiding; the view is told to close, and the
    // bounds come back below.
    if (m_quickSearchActive) {
        m_quickSearchActive = false;
        emitLater(&DesktopShellService::forceCloseQuickSearchRequested);
    }
    WindowControl& window = Platform::windowControl();
    window.setAlwaysOnTop(false);
    // Unminimized before show and focus, so the window comes forward un-minimized.
    if (window.isMinimized())
        window.unminimize();
    window.show();
    window.focus();
    restoreSavedBounds();
}

void DesktopShellService::restoreSavedBounds()
{
    // Taking the value clears it, so the bounds are restored once and the next quick search saves
    // fresh ones.
    if (const std::optional<QRect> bounds = std::exchange(m_savedBounds, std::nullopt))
        Platform::windowControl().setBounds(*bounds);
}

void DesktopShellService::onWindowFocused()
{
    // The window came back by another road than the tray, such as a second launch.
    if (m_quitting || m_quickSearchActive || !m_savedBounds)
        return;
    // The on-top state left from quick search is dropped before the saved bounds come back.
    Platform::windowControl().setAlwaysOnTop(false);
    restoreSavedBounds();
}

void DesktopShellService::onWindowCloseRequested()
{
    // Once quitting has begun, close requests are ignored here; endApp turns close prevention off.
    if (!m_quitting)
        hideToBackgroundWithOptionalTip();
}

void DesktopShellService::hideMainWindow()
{
    if (m_quickSearchActive) {
        endQuickSearchByHiding();
        return;
    }
    WindowControl& window = Platform::windowControl();
    window.setAlwaysOnTop(false);
    window.hide();
}

void DesktopShellService::hideToBackgroundWithOptionalTip()
{
    // m_hiding blocks a second tip and hide while the first is still waiting for its answer.
    if (m_quitting || m_hiding)
        return;
    m_hiding = true;
    // The window goes only after the tip, so that the tip shows in it.
    showTipThen([this] {
        tryLogged(QStringLiteral("DesktopShellService hide failed: "), [this] { hideMainWindow(); });
        // Cleared even when the hide fails, because tryLogged catches the error, so later closes
        // can hide again.
        m_hiding = false;
    });
}

void DesktopShellService::showTipThen(std::function<void()> then)
{
    // With no listener the window hides at once, and today is not recorded.
    if (!hasListener(&DesktopShellService::hideToBackgroundTipRequested)) {
        then();
        return;
    }
    // Re-read on every close without clearing, so a day recorded in this run still counts if the
    // store write failed.
    loadTipDay(false);
    if (m_tipDay == todayKey()) {
        then();
        return;
    }
    // Today is recorded only on acknowledgement; a timeout passes false, so the tip is due again
    // at the next close.
    m_tipWaiter = [this, then = std::move(then)](bool acknowledged) {
        if (acknowledged)
            recordToday();
        then();
    };
    m_tipTimeout.start();
    // Queued, so the view shows the tip after this call returns; the timer started just above
    // limits the wait.
    emitLater(&DesktopShellService::hideToBackgroundTipRequested);
}

void DesktopShellService::acknowledgeHideToBackgroundTip(bool acknowledged)
{
    // Taking the waiter makes sure it runs at most once, whether the answer or the timeout comes
    // first.
    if (auto waiter = std::exchange(m_tipWaiter, nullptr)) {
        m_tipTimeout.stop();
        waiter(acknowledged);
        return;
    }
    // A "Got it" after the wait ran out still counts for today.
    if (acknowledged)
        recordToday();
}

void DesktopShellService::loadTipDay(bool absentClears)
{
    tryLogged(QStringLiteral("DesktopShellService tip pref read failed: "), [this, absentClears] {
        KeyValueStore& store = Platform::keyValueStore();
        // The older key is deleted whenever it is found.
        if (store.contains(kLegacyTipShownKey))
            store.remove(kLegacyTipShownKey);
        const std::optional<QString> stored = store.string(kTipDayKey);
        // With absentClears false, a missing stored value keeps the day already held in memory.
        if (stored || absentClears)
            m_tipDay = stored;
    });
}

void DesktopShellService::recordToday()
{
    // Whatever the store does, the tip does not come again in this run today.
    m_tipDay = todayKey();
    tryLogged(QStringLiteral("DesktopShellService tip pref write failed: "), [this] {
        KeyValueStore& store = Platform::keyValueStore();
        // m_tipDay was set a few lines above, so it holds a value here.
        store.setString(kTipDayKey, *m_tipDay);
        store.remove(kLegacyTipShownKey);
    });
}

QString DesktopShellService::todayKey()
{
    const QDate today = Platform::clock().now().date();
    // Zero-padded year, month and day, so two calls on the same date give equal text for the
    // comparison in showTipThen.
    return QString::asprintf("%04d-%02d-%02d", today.year(), today.month(), today.day());
}

void DesktopShellService::quitApp()
{
    // The exchange makes a second quit do nothing; m_quitting also stops close-to-hide and the
    // focus-time restore.
    if (std::exchange(m_quitting, true))
        return;
    // What the user typed is stored before anything lets go; a password typed over a stored one is
    // asked about first, in the window, and the app ends once every such question is answered.
    OpenEdits& edits = OpenEdits::instance();
    edits.commitAll();
    // endApp is the callback of askAllThen, so the teardown waits for the open edits' questions.
    edits.askAllThen(this, [this] { endApp(); });
    // The window is shown only when questions are open, so the user can answer them there.
    if (edits.hasOpenQuestions())
        tryLogged(QStringLiteral("Error showing the window on quit: "), [this] { showMainWindow(); });
}

void DesktopShellService::endApp()
{
    // While the pages and the vault key are still there: a sheet's text waits sealed for the next run.
    OpenEdits::instance().keepAllThroughLock();
    tryLogged(QStringLiteral("Error unregistering hotkeys on quit: "), [] { Platform::hotkey().unregisterAll(); });
    tryLogged(QStringLiteral("Error destroying tray on quit: "), [this] {
        Tray& tray = Platform::tray();
        // The tray is disconnected before it is destroyed, so its signals can no longer reach this
        // service during teardown.
        disconnect(&tray, nullptr, this, nullptr);
        tray.destroy();
    });
    tryLogged(QStringLiteral("Error releasing window on quit: "), [this] {
        WindowControl& window = Platform::windowControl();
        disconnect(&window, nullptr, this, nullptr);
        // After disconnecting, close prevention is turned off so that destroying the window is not
        // turned into a hide.
        window.setPreventClose(false);
    });
    tryLogged(QStringLiteral("Error destroying window on quit: "), [] { Platform::windowControl().destroy(); });
    // The user was told a copied password would be wiped; it must not outlive the app.
    ClipboardService::flushPendingWipe();
    // Once the pages are gone: a question a page took with it is among them.
    VaultEntryOperations::keepQuestionsForNextRun();
    TotpEditorKept::keepForNextRun();
    // The exit action runs last, after every release and keep step above.
    m_exit(0);
}
