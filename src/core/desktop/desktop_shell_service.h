#pragma once

#include "core/desktop/quick_search_window_state.h"
#include "platform/async_reply.h"
#include "platform/method_channel.h"

#include <QDate>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class AutoStartService;
struct TrayMenuItem;

// Makes the app a resident desktop app: closing the main window only hides it (after a short tip
// at the first close of a day), an icon with a menu sits in the tray, Super+Ctrl+P works from any
// application, and the main window turns into a small quick-search window on top of the others and
// back. It drives the window, tray and hotkey facilities; the views that react to it listen to its
// three signals, which are delivered after the operation that raised them has returned and are
// lost while nobody listens.
class DesktopShellService : public QObject, public QuickSearchWindowState
{
    Q_OBJECT

public:
    static constexpr QSize kQuickSearchSize{560, 520};
    static constexpr int kFocusAttempts = 12;
    static constexpr int kFocusRetryMilliseconds = 50;
    static constexpr int kTipWaitMilliseconds = 60 * 1000;

    // How the menu and the tips spell the hotkey on this desktop.
    static inline const QString kHotkeyText = QStringLiteral("Super+Ctrl+P");
    static inline const QString kTipDayKey = QStringLiteral("desktop_hide_hotkey_tip_day");
    // Written by older versions; removed whenever found.
    static inline const QString kLegacyTipShownKey = QStringLiteral("desktop_hide_hotkey_tip_shown");

    static QKeySequence hotkey();

    struct TrayLabels
    {
        QString showWindow = QStringLiteral("Show Orvella Local");
        QString quickSearch = QStringLiteral("Quick Search");
        QString quit = QStringLiteral("Quit");
        QString launchAtStartup = QStringLiteral("Launch at Startup");

        friend bool operator==(const TrayLabels&, const TrayLabels&) = default;
    };

    // The one instance of the process. Tests make their own.
    static DesktopShellService& instance();

    explicit DesktopShellService(AutoStartService& autoStart);

    // Takes over the window's close request, loads the tip day, registers the hotkey and sets up
    // the tray; runs once. A failing hotkey or tray is logged and left out; failing window control
    // throws and leaves the service uninitialized.
    void initialize();
    bool isInitialized() const { return m_initialized; }

    // Commits what the user typed and waits for the answers it asks for (showing the window), then
    // lets go of the hotkey, tray and window, wipes a pending clipboard wipe at once, keeps a typed
    // password still waiting for its yes sealed for the next run and ends the event loop with 0.
    // Every step is tried even when an earlier one failed.
    void quitApp();
    void showMainWindow();
    void hideMainWindow();
    // The close request's answer: the tip when it is due and somebody shows it, then the hide.
    void hideToBackgroundWithOptionalTip();

    void requestQuickSearch();
    // Whether a request came before anybody listened; clears it.
    bool consumePendingQuickSearch();
    void clearPendingQuickSearch();

    // Turns the main window into the quick-search window: bounds saved, on top, in front with the
    // focus, 560 by 520 and centred. Answers the empty text when done, else the failure.
    void presentQuickSearchWindow(AsyncReply<QString> done = {});
    // Hides the quick-search window; its saved bounds come back when the window is next shown.
    void dismissQuickSearchWindow();

    // Registers the hotkey anew; a failure is logged, never passed on.
    void ensureHotkeyRegistered();
    // Ignored before initialize.
    void updateTrayLabels(const TrayLabels& labels);
    void acknowledgeHideToBackgroundTip(bool acknowledged);

    bool isQuickSearchWindowActive() const override { return m_quickSearchActive; }
    void whenQuickSearchWindowReady(AsyncReply<bool> reply) override;

    // The last step of quitting; QCoreApplication::exit by default.
    void setExitAction(std::function<void(int code)> exit);

signals:
    void quickSearchRequested();
    void forceCloseQuickSearchRequested();
    void hideToBackgroundTipRequested();

private:
    void endApp();
    void emitLater(void (DesktopShellService::*signal)());
    template <typename Signal> bool hasListener(Signal signal) const;

    void registerHotkey();
    void rebuildTrayMenu();
    QList<TrayMenuItem> trayMenu() const;
    void onTrayIconPressed();
    void onTrayMenuItemClicked(const QString& key);
    void toggleAutoStart();

    void onWindowFocused();
    void onWindowCloseRequested();
    void endQuickSearchByHiding();
    void restoreSavedBounds();
    void centreWindow();

    void waitForFocus(int attemptsLeft, AsyncReply<QString> done);
    void finishPresentation(const QString& error, const AsyncReply<QString>& done);

    // Reads the tip day from the store; an absent value keeps `m_tipDay` unless `absentClears`.
    void loadTipDay(bool absentClears);
    void showTipThen(std::function<void()> then);
    void recordToday();
    static QString todayKey();

    AutoStartService& m_autoStart;
    MethodChannel m_channel;
    std::function<void(int)> m_exit;

    bool m_initialized = false;
    bool m_quitting = false;
    bool m_hiding = false;
    bool m_quickSearchPending = false;
    bool m_quickSearchActive = false;
    // The main window's bounds from before the first quick search since the last restore.
    std::optional<QRect> m_savedBounds;
    TrayLabels m_trayLabels;

    std::optional<QString> m_tipDay;
    std::function<void(bool acknowledged)> m_tipWaiter;
    QTimer m_tipTimeout;

    bool m_presentationPending = false;
    bool m_presentationSucceeded = true;
    QList<AsyncReply<bool>> m_readyWaiters;
};
