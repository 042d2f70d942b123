/*
 * Exercises DesktopShellService together with AutoStartService over the fixture's in-memory
 * window, tray, hotkey, clipboard, clock and key-value store. The test plays the host on two
 * channels. quillbox/desktop_shell answers every call with m_presentAnswer, and a successful
 * presentQuickSearch also shows and focuses the window. launch_at_startup keeps a boolean that the
 * query returns and a set overwrites, unless sets are made to fail. init builds the fixture, the
 * host channels, the auto-start service and then the shell service that refers to it, and replaces
 * the exit action so quitting only records a code. The cases cover initialization, hotkey and tray
 * actions, quitting, quick-search presentation and restoring bounds, close handling with the
 * once-a-day tip, tray labels and the launch-at-startup check mark.
 */
#include "core/clipboard/clipboard_service.h"
#include "core/desktop/auto_start_service.h"
#include "core/desktop/desktop_shell_service.h"
#include "log_capture.h"
#include "platform/method_channel.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QCborMap>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <optional>

namespace test_desktop_shell_service {

namespace {

// The bounds the main window must return to once a quick search ends; no case sets them, so they
// come from the fixture's window.
const QRect kNormalBounds(100, 80, 1200, 800);
// 560 by 520 centred on the work area of the fake display (0, 40, 1920, 1040).
const QRect kQuickSearchBounds(680, 300, 560, 520);

} // namespace

// The service over in-memory window, tray and hotkey facilities. The host's side of the two
// channels is played by the test, so each case decides what the host answers.
class TestDesktopShellService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PlatformFixture> m_platform;
    std::unique_ptr<MethodChannel> m_shellHost;
    std::unique_ptr<MethodChannel> m_autoStartHost;
    std::unique_ptr<AutoStartService> m_autoStart;
    std::unique_ptr<DesktopShellService> m_service;
    // Empty until the service calls its exit action; the code passed is recorded there.
    std::optional<int> m_exitCode;
    // Returned for every call on the shell channel; when it is a success, presentQuickSearch also
    // shows and focuses the window as a real host would.
    MethodResult m_presentAnswer;
    // The host's idea of whether auto-start is on: launchAtStartupIsEnabled returns it and a
    // successful set overwrites it.
    bool m_systemAutoStart = false;
    // When true, every launch_at_startup call other than the query answers with a "denied" error
    // and leaves m_systemAutoStart alone.
    bool m_autoStartSetFails = false;

    FakeWindowControl& window() { return m_platform->windowControl(); }
    FakeTray& tray() { return m_platform->tray(); }
    KeyValueStore& store() { return m_platform->keyValueStore(); }

    void answerHost()
    {
        m_shellHost = std::make_unique<MethodChannel>(QStringLiteral("quillbox/desktop_shell"));
        m_shellHost->setMethodCallHandler([this](const MethodCall& call) {
            // Only on success does the host show and focus the window; with any other answer, the
            // service has to do it itself.
            if (call.method == QLatin1String("presentQuickSearch") && m_presentAnswer.isSuccess()) {
                window().show();
                window().focus();
            }
            return m_presentAnswer;
        });
        m_autoStartHost = std::make_unique<MethodChannel>(QStringLiteral("launch_at_startup"));
        m_autoStartHost->setMethodCallHandler([this](const MethodCall& call) {
            if (call.method == QLatin1String("launchAtStartupIsEnabled"))
                return MethodResult::success(m_systemAutoStart);
            if (m_autoStartSetFails)
                return MethodResult::error(QStringLiteral("denied"), QStringLiteral("read-only folder"));
            // The set call carries the wanted state under setEnabledValue in an argument map.
            m_systemAutoStart = call.arguments.toMap().value(QStringLiteral("setEnabledValue")).toBool();
            return MethodResult::success();
        });
    }

    void initialize()
    {
        // The auto-start service is awaited first, and the shell service is then initialized
        // synchronously, as isInitialized is checked straight after.
        bool autoStartReady = false;
        m_autoStart->initialize({nullptr, [&autoStartReady] { autoStartReady = true; }});
        QTRY_VERIFY(autoStartReady);
        m_service->initialize();
        QVERIFY(m_service->isInitialized());
    }

    // Presents the quick-search window and answers the failure text, empty on success.
    QString present()
    {
        std::optional<QString> result;
        m_service->presentQuickSearchWindow({nullptr, [&result](const QString& error) { result = error; }});
        // QTRY_VERIFY returns from the function it is in when it fails, so it is wrapped in a void
        // lambda; if no answer comes, "no answer" is returned and the caller's comparison fails.
        [&] { QTRY_VERIFY(result.has_value()); }();
        return result.value_or(QStringLiteral("no answer"));
    }

    std::optional<bool> checkMark() const
    {
        // Looks up the auto_start item's check state and gives nullopt when the menu has no such
        // item.
        for (const TrayMenuItem& item : m_platform->tray().menu()) {
            if (item.key == QLatin1String("auto_start"))
                return item.checked;
        }
        return std::nullopt;
    }

private slots:
    // The outcome of a tray choice is a debug line, off unless switched on as here.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("quillbox.desktop.debug=true")); }

    void init()
    {
        m_platform = std::make_unique<PlatformFixture>();
        // Each case starts with a host that answers successfully and reports auto-start as off.
        m_presentAnswer = MethodResult::success();
        m_systemAutoStart = false;
        m_autoStartSetFails = false;
        answerHost();
        m_autoStart = std::make_unique<AutoStartService>();
        // The shell service is given the auto-start service, so that one must outlive it; cleanup
        // resets them in that order.
        m_service = std::make_unique<DesktopShellService>(*m_autoStart);
        m_exitCode.reset();
        // Quitting only records the code, so the test process keeps running.
        m_service->setExitAction([this](int code) { m_exitCode = code; });
    }

    void cleanup()
    {
        m_service.reset();
        m_autoStart.reset();
        m_shellHost.reset();
        m_autoStartHost.reset();
        m_platform.reset();
    }

    void initializeTakesOverTheWindowHotkeyAndTray()
    {
        // The legacy key is set before initialize so the case can show that initialization removes
        // it.
        store().setBool(DesktopShellService::kLegacyTipShownKey, true);
        initialize();

        // After initialization the window's close is prevented, the hotkey is registered, the
        // legacy key is gone and the tray menu is built.
        QVERIFY(window().isClosePrevented());
        QCOMPARE(m_platform->hotkey().registered(), QList<QKeySequence>{QKeySequence(QStringLiteral("Meta+Ctrl+P"))});
        QVERIFY(!store().contains(DesktopShellService::kLegacyTipShownKey));
        QStringList shown;
        for (const TrayMenuItem& item : tray().menu())
            shown << (item.separator ? QStringLiteral("---") : item.key + u'=' + item.label);
        QCOMPARE(shown, (QStringList{QStringLiteral("show_window=Show Orvella Local"),
                                     QStringLiteral("quick_search=Quick Search\tSuper+Ctrl+P"), QStringLiteral("---"),
                                     QStringLiteral("auto_start=Launch at Startup"), QStringLiteral("---"),
                                     QStringLiteral("quit_app=Quit")}));
        // False because the host reports auto-start as off.
        QCOMPARE(checkMark(), std::optional<bool>(false));
        QCOMPARE(tray().toolTip(), QStringLiteral("Orvella Local"));
    }

    // A Wayland session without X11 has no hotkey; the tray still opens the quick search.
    void withoutHotkeyTheTrayStillOpensQuickSearch()
    {
        // Hotkey registration fails, initialization logs the failure and carries on.
        m_platform->hotkey().setAvailable(false);
        LogCapture log;
        initialize();
        QVERIFY(log.lines().contains(QStringLiteral("DesktopShellService hotkey init failed: not available")));

        QSignalSpy requests(m_service.get(), &DesktopShellService::quickSearchRequested);
        tray().click(QStringLiteral("quick_search"));
        // The request is not delivered during the click itself but in a later turn of the event
        // loop.
        QCOMPARE(requests.size(), 0);
        QTRY_COMPARE(requests.size(), 1);
    }

    void hotkeyPressRequestsQuickSearch()
    {
        initialize();
        // Nobody listens yet, as before the host exists: the request waits for it.
        m_platform->hotkey().press();
        // The first call returns the request held while nobody listened and clears it, so the
        // second finds none.
        QVERIFY(m_service->consumePendingQuickSearch());
        QVERIFY(!m_service->consumePendingQuickSearch());

        QSignalSpy requests(m_service.get(), &DesktopShellService::quickSearchRequested);
        m_platform->hotkey().press();
        // With a receiver connected, the press becomes a signal, again delivered later rather than
        // inside press().
        QTRY_COMPARE(requests.size(), 1);
    }

    // show_window shows and focuses the window; quit_app exits and destroys both tray and window;
    // an unknown key does nothing.
    void trayItemsAndIcon_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("quit");
        QTest::newRow("show window") << QStringLiteral("show_window") << true << false;
        QTest::newRow("quit") << QStringLiteral("quit_app") << false << true;
        QTest::newRow("unknown key") << QStringLiteral("something_else") << false << false;
    }

    void trayItemsAndIcon()
    {
        QFETCH(QString, key);
        QFETCH(bool, shown);
        QFETCH(bool, quit);
        initialize();
        // Hidden first, so the show_window row proves the click brought the window back.
        window().hide();
        tray().click(key);
        QCOMPARE(window().isVisible(), shown);
        QCOMPARE(window().isFocused(), shown);
        QCOMPARE(m_exitCode.has_value(), quit);
        QCOMPARE(tray().isDestroyed(), quit);
        QCOMPARE(window().isDestroyed(), quit);

        // A press of the tray icon pops up the menu once, unless the tray was destroyed by
        // quitting.
        emit tray().iconPressed();
        QCOMPARE(tray().popUps(), quit ? 0 : 1);
    }

    void quitEndsWithZeroReleasesEverythingAndWipesTheClipboard()
    {
        initialize();
        // The copied password is on the clipboard with a wipe pending until quit.
        ClipboardService::copyPassword(QStringLiteral("735102"));
        QCOMPARE(m_platform->clipboard().text(), QStringLiteral("735102"));

        // Quitting ends with exit code 0, wipes the clipboard at once and clears the pending wipe,
        // unregisters the hotkey and no longer prevents the window from closing.
        m_service->quitApp();
        QCOMPARE(m_exitCode, std::optional<int>(0));
        QVERIFY(!ClipboardService::hasPendingWipe());
        QVERIFY(m_platform->clipboard().text().isEmpty());
        QVERIFY(m_platform->hotkey().registered().isEmpty());
        QVERIFY(!window().isClosePrevented());
        // Once quitting, a close request or focus changes nothing.
        emit window().closeRequested();
        QVERIFY(window().isDestroyed());
    }

    // Both rows must end the same way: when the host does not implement presentQuickSearch, the
    // service falls back to showing the window itself.
    void presentingMakesACentredWindowOnTop_data()
    {
        QTest::addColumn<bool>("hostAnswers");
        QTest::newRow("the host brings the window forward") << true;
        QTest::newRow("the host does not implement it") << false;
    }

    void presentingMakesACentredWindowOnTop()
    {
        QFETCH(bool, hostAnswers);
        initialize();
        window().hide();
        if (!hostAnswers)
            m_presentAnswer = MethodResult::notImplemented();
        LogCapture log;

        // An empty failure text means the presentation succeeded.
        QCOMPARE(present(), QString());
        QVERIFY(m_service->isQuickSearchWindowActive());
        QVERIFY(window().isVisible());
        QVERIFY(window().isFocused());
        QVERIFY(window().isAlwaysOnTop());
        // Centred in the work area: x is 0 + (1920 − 560) / 2 = 680 and y is 40 + (1040 − 520) / 2
        // = 300.
        QCOMPARE(window().bounds(), kQuickSearchBounds);
        QCOMPARE(
            log.lines().contains(QStringLiteral("native presentQuickSearch failed, falling back: not implemented")),
            !hostAnswers);
        bool ready = false;
        // Once the presentation is complete, the ready callback is answered straight away with
        // true.
        m_service->whenQuickSearchWindowReady({nullptr, [&ready](bool succeeded) { ready = succeeded; }});
        QVERIFY(ready);
    }

    void aWindowThatNeverGetsTheFocusCostsTwelveAttempts()
    {
        initialize();
        // The window never takes the focus, so the service keeps asking until it gives up.
        window().setFocusGranted(false);
        QCOMPARE(present(), QString());
        // kFocusAttempts plus one focus requests in all, after which the presentation still ends
        // in success with the quick-search bounds.
        QCOMPARE(window().focusRequests(), DesktopShellService::kFocusAttempts + 1);
        QCOMPARE(window().bounds(), kQuickSearchBounds);
    }

    void readyWaitsForThePresentation()
    {
        initialize();
        std::optional<bool> ready;
        // Started without a callback, so the presentation is still in progress when the ready
        // callback is registered.
        m_service->presentQuickSearchWindow();
        m_service->whenQuickSearchWindowReady({nullptr, [&ready](bool succeeded) { ready = succeeded; }});
        // Not answered yet: the callback waits for the presentation and then receives true.
        QVERIFY(!ready);
        QTRY_COMPARE(ready, std::optional<bool>(true));
    }

    void twoQuickSearchesRestoreTheFirstSavedBounds()
    {
        initialize();
        QCOMPARE(present(), QString());
        // The bounds are changed while the first quick search is still active.
        window().setBounds(QRect(0, 0, 600, 600));
        // Presenting again while active must not save the changed bounds over the ones saved the
        // first time, so showMainWindow below restores kNormalBounds.
        QCOMPARE(present(), QString());
        // Dismissing hides the window, drops always-on-top and ends the quick search.
        m_service->dismissQuickSearchWindow();
        QVERIFY(!window().isVisible());
        QVERIFY(!window().isAlwaysOnTop());
        QVERIFY(!m_service->isQuickSearchWindowActive());

        QSignalSpy forceClose(m_service.get(), &DesktopShellService::forceCloseQuickSearchRequested);
        m_service->showMainWindow();
        QCOMPARE(window().bounds(), kNormalBounds);
        QVERIFY(window().isVisible());
        // Lets any queued signal arrive, showing that no force-close is sent once the quick search
        // has already ended.
        QTest::qWait(0);
        QCOMPARE(forceClose.size(), 0);
    }

    void trayShowDuringQuickSearchEndsItWithTheNormalBounds()
    {
        initialize();
        // Minimized before presenting, so the tray's show is seen to un-minimize the window as
        // well.
        window().setMinimized(true);
        QCOMPARE(present(), QString());
        QSignalSpy forceClose(m_service.get(), &DesktopShellService::forceCloseQuickSearchRequested);
        tray().click(QStringLiteral("show_window"));
        // The force-close request to the host is queued, so it is awaited; the quick search,
        // always-on-top and the saved bounds are dealt with by the time it arrives.
        QTRY_COMPARE(forceClose.size(), 1);
        QVERIFY(!m_service->isQuickSearchWindowActive());
        QVERIFY(!window().isAlwaysOnTop());
        QVERIFY(!window().isMinimized());
        QCOMPARE(window().bounds(), kNormalBounds);
    }

    // A second launch shows the window without the tray: the focus brings the bounds back.
    void focusAfterAQuickSearchRestoresTheBounds()
    {
        initialize();
        QCOMPARE(present(), QString());
        // Focus while the quick search is active keeps the quick-search bounds; only after
        // dismissal does focus bring back the normal bounds.
        emit window().focused();
        QCOMPARE(window().bounds(), kQuickSearchBounds);
        m_service->dismissQuickSearchWindow();
        emit window().focused();
        QCOMPARE(window().bounds(), kNormalBounds);
    }

    void closeDuringQuickSearchHidesAndEndsIt()
    {
        initialize();
        QCOMPARE(present(), QString());
        QSignalSpy forceClose(m_service.get(), &DesktopShellService::forceCloseQuickSearchRequested);
        // A close during a quick search hides the window and ends the quick search at once; only
        // the force-close signal comes later.
        emit window().closeRequested();
        QVERIFY(!window().isVisible());
        QVERIFY(!m_service->isQuickSearchWindowActive());
        QTRY_COMPARE(forceClose.size(), 1);
    }

    // Nothing is connected to hideToBackgroundTipRequested, so a close hides at once and records
    // no day; the later cases connect a QSignalSpy, which counts as a listener.
    void closeWithoutTipListenerHidesAtOnce()
    {
        initialize();
        emit window().closeRequested();
        QVERIFY(!window().isVisible());
        QVERIFY(!store().contains(DesktopShellService::kTipDayKey));
    }

    void theTipComesOncePerDay()
    {
        store().setBool(DesktopShellService::kLegacyTipShownKey, true);
        initialize();
        // Set again after initialize removed it, so the check below shows that acknowledging the
        // tip removes it as well.
        store().setBool(DesktopShellService::kLegacyTipShownKey, true);
        QSignalSpy tips(m_service.get(), &DesktopShellService::hideToBackgroundTipRequested);

        emit window().closeRequested();
        QTRY_COMPARE(tips.size(), 1);
        // The window waits for the tip, and a second close while it waits is ignored.
        QVERIFY(window().isVisible());
        emit window().closeRequested();
        // Acknowledging with true hides the waiting window and stores today's date from the fake
        // clock under kTipDayKey.
        m_service->acknowledgeHideToBackgroundTip(true);
        QVERIFY(!window().isVisible());
        QCOMPARE(store().string(DesktopShellService::kTipDayKey), std::optional<QString>(QStringLiteral("2026-03-01")));
        QVERIFY(!store().contains(DesktopShellService::kLegacyTipShownKey));

        window().show();
        // Same day as the stored one: the close hides at once and the qWait below proves no second
        // tip is queued.
        emit window().closeRequested();
        QVERIFY(!window().isVisible());
        QTest::qWait(0);
        QCOMPARE(tips.size(), 1);

        // 24 × 60 × 60 × 1000 = 86,400,000 ms moves the fake clock one day on, so the stored day
        // is no longer today and the tip returns.
        m_platform->clock().advance(24 * 60 * 60 * 1000);
        window().show();
        emit window().closeRequested();
        QTRY_COMPARE(tips.size(), 2);
    }

    void anUnacknowledgedTipHidesWithoutRecordingTheDay()
    {
        initialize();
        QSignalSpy tips(m_service.get(), &DesktopShellService::hideToBackgroundTipRequested);
        emit window().closeRequested();
        QTRY_COMPARE(tips.size(), 1);
        // Acknowledging with false still hides the window but stores no day, so the tip may come
        // again on the same day.
        m_service->acknowledgeHideToBackgroundTip(false);
        QVERIFY(!window().isVisible());
        QVERIFY(!store().contains(DesktopShellService::kTipDayKey));

        // A "Got it" after the wait still counts for the day.
        m_service->acknowledgeHideToBackgroundTip(true);
        QCOMPARE(store().string(DesktopShellService::kTipDayKey), std::optional<QString>(QStringLiteral("2026-03-01")));
    }

    void aStoredDayOfTodayHidesWithoutTip()
    {
        // The stored day equals the fake clock's current date, so the tip is treated as already
        // given today.
        store().setString(DesktopShellService::kTipDayKey, QStringLiteral("2026-03-01"));
        initialize();
        QSignalSpy tips(m_service.get(), &DesktopShellService::hideToBackgroundTipRequested);
        emit window().closeRequested();
        QVERIFY(!window().isVisible());
        QTest::qWait(0);
        QCOMPARE(tips.size(), 0);
    }

    void trayLabelsFollowTheHostOnlyAfterInitialize()
    {
        const DesktopShellService::TrayLabels german{QStringLiteral("Orvella Local anzeigen"),
                                                     QStringLiteral("Schnellsuche"), QStringLiteral("Beenden"),
                                                     QStringLiteral("Beim Start öffnen")};
        // Ignored, since the tray does not exist before initialize; the tray below shows the
        // built-in labels.
        m_service->updateTrayLabels(german);
        initialize();
        QCOMPARE(tray().label(QStringLiteral("quit_app")), QStringLiteral("Quit"));
        m_service->updateTrayLabels(german);
        // The quick-search item keeps the shortcut text after a tab whatever its label says.
        QCOMPARE(tray().label(QStringLiteral("quick_search")), QStringLiteral("Schnellsuche\tSuper+Ctrl+P"));
        QCOMPARE(tray().label(QStringLiteral("auto_start")), QStringLiteral("Beim Start öffnen"));
    }

    void theLaunchAtStartupItemFollowsASuccessfulSetOnly_data()
    {
        QTest::addColumn<bool>("setFails");
        QTest::newRow("set succeeds") << false;
        QTest::newRow("set fails") << true;
    }

    void theLaunchAtStartupItemFollowsASuccessfulSetOnly()
    {
        QFETCH(bool, setFails);
        initialize();
        // Set after initialize, so only the click's set call is refused and the initial query
        // still succeeds.
        m_autoStartSetFails = setFails;
        LogCapture log;
        // The click asks for auto-start to go from off to on; the outcome arrives later and is
        // logged as a debug line, so the case waits for it.
        tray().click(QStringLiteral("auto_start"));
        const QString outcome =
            setFails ? QStringLiteral("DesktopShellService._toggleAutoStart → failed to set auto-start to true")
                     : QStringLiteral("DesktopShellService._toggleAutoStart → success: true");
        QTRY_VERIFY(log.lines().contains(outcome));
        // The check mark turns on only when the host accepted the set; after a refusal it stays
        // off.
        QCOMPARE(checkMark(), std::optional<bool>(!setFails));
    }
};

} // namespace test_desktop_shell_service

QUILLBOX_TEST_MAIN(test_desktop_shell_service::TestDesktopShellService)
#include "test_desktop_shell_service.moc"
