/*
 * Drives a LockWrapper through start-up, returns to the foreground, hidden windows, locks by hand,
 * unlocks and passcode setup, and classifies what it shows as the wrapped page, the passcode
 * prompt, the setup, or an inconsistent mix. Each test arranges a LockFixture first: stored
 * passcode, security settings, last unlock time and keyring failures. Only then does it build a
 * Wrapped, because the wrapper decides what to show as it is constructed. Wrapped's factory counts
 * the pages it builds, which lets a test tell a kept page from a rebuilt one. Foreground returns
 * are faked by emitting application state changes on qGuiApp. Many decisions land only once queued
 * events run, so tests often compare the state before and after processEvents.
 */
#include "core/crypto/encryption_service.h"
#include "core/vault/vault_repository.h"
#include "lock_fixture.h"
#include "screens/lock/lock_screen.h"
#include "screens/lock/lock_wrapper.h"
#include "test_program.h"
#include "ui/controls/ui_animations.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QThread>
#include <atomic>
#include <optional>

namespace test_lock_wrapper {

// A wrapper whose child is a page with a sheet open on it, as the navigator holds pushed pages.
struct Wrapped
{
    // Counts factory calls. It stays 0 while the app is behind the lock, and it reaches 2 when an
    // unlock has to build the app again.
    int childrenMade = 0;
    // QPointer becomes null once the page is deleted, which is how tests see that a lock destroyed
    // the app.
    QPointer<QWidget> lastChild;
    // The line edit parented to the page stands in for an open sheet. It is used as the focus
    // holder and to see that it dies with the page.
    QPointer<QWidget> lastSheet;
    std::unique_ptr<LockWrapper> wrapper;

    // Must run before any other member is used. The factory captures this, and this Wrapped owns
    // the wrapper, so the capture lives as long as the wrapper does.
    void create()
    {
        wrapper = std::make_unique<LockWrapper>([this] {
            auto* page = new QWidget;
            page->setObjectName(QStringLiteral("child"));
            lastSheet = new QLineEdit(page);
            ++childrenMade;
            lastChild = page;
            return page;
        });
    }

    // All four conditions must agree; any other mix of flags is reported as Inconsistent by
    // shownBy.
    bool showsChild() const
    {
        return !wrapper->isLoading() && !wrapper->isLocked() && wrapper->child() && !wrapper->lockScreen();
    }
    // Passcode and setup differ only in setup mode, which is checked on both the wrapper and its
    // lock screen, so a disagreement between the two is caught as Inconsistent.
    bool asksForPasscode() const
    {
        return wrapper->isLocked() && !wrapper->isSetupMode() && wrapper->lockScreen() && !wrapper->child() &&
               !wrapper->lockScreen()->isSetupMode();
    }
    bool asksForSetup() const
    {
        return wrapper->isLocked() && wrapper->isSetupMode() && wrapper->lockScreen() && !wrapper->child() &&
               wrapper->lockScreen()->isSetupMode();
    }

    // Requires a lock screen with one button per digit, named "passcodeKey" followed by that
    // digit; each digit is one click, in order.
    void press(const QString& digits)
    {
        for (const QChar digit : digits)
            wrapper->lockScreen()->findChild<QAbstractButton*>(QStringLiteral("passcodeKey") + digit)->click();
    }
};

// Inconsistent gives a failing comparison a named value whenever the wrapper's flags contradict
// each other.
enum class Shown { Child, Passcode, Setup, Inconsistent };

// The three predicates exclude one another: showsChild needs an unlocked wrapper, and the other
// two need a locked one and differ in setup mode. The order of the checks therefore never changes
// the answer.
Shown shownBy(const Wrapped& wrapped)
{
    if (wrapped.showsChild())
        return Shown::Child;
    if (wrapped.asksForPasscode())
        return Shown::Passcode;
    if (wrapped.asksForSetup())
        return Shown::Setup;
    return Shown::Inconsistent;
}

enum class Hiding { Hidden, Minimised };

// The window goes away and comes back without the app ever becoming active, as a window brought
// forward by a second launch does.
void hideAndShowAgain(QWidget* window, Hiding hiding, const std::function<void()>& whileAway)
{
    // Hidden toggles visibility and Minimised changes the window state. This helper emits no
    // application state change, so only the wrapper's handling of its own window can relock it.
    if (hiding == Hiding::Hidden)
        window->hide();
    else
        window->setWindowState(Qt::WindowMinimized);
    // Runs while the window is away, so the callback can inspect what is left to be drawn and move
    // the clock.
    whileAway();
    if (hiding == Hiding::Hidden)
        window->show();
    else
        window->setWindowState(Qt::WindowNoState);
}

// Both states are emitted because onlyAReturnFromAnotherStateCounts shows that Active following
// Active is ignored. Only a move into Active from another state counts as a return.
void returnToForeground()
{
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
}

} // namespace test_lock_wrapper

// Registers the two enums so QTest::addColumn and QFETCH accept them as column types.
Q_DECLARE_METATYPE(test_lock_wrapper::Shown)
Q_DECLARE_METATYPE(test_lock_wrapper::Hiding)

namespace test_lock_wrapper {

class TestLockWrapper : public QObject
{
    Q_OBJECT

private slots:
    // Turns animations off once for the whole run, so checks made straight after a change do not
    // depend on animation timing.
    void initTestCase() { UiAnimations::setEnabled(false); }

    // The rows pin the five-minute rule: 4 minutes keeps the app, while exactly 5 and 6 minutes
    // ask again. An unlock time in the future, or none at all, also asks. A lock by hand and an
    // unreadable keyring ask even when the last unlock was 0 ago or auto-lock is off. Without a
    // passcode, auto-lock on gives setup and auto-lock off gives the app.
    void firstDecision_data()
    {
        QTest::addColumn<bool>("passcode");
        QTest::addColumn<bool>("autoLock");
        QTest::addColumn<qint64>("lastUnlockAgo");
        QTest::addColumn<bool>("lockedByHand");
        QTest::addColumn<bool>("keyringLocked");
        QTest::addColumn<Shown>("shown");
        // The minimum qint64 marks "never unlocked"; the test then skips setLastUnlockAgo
        // entirely, so no unlock time is stored.
        constexpr qint64 never = std::numeric_limits<qint64>::min();
        QTest::newRow("first start") << false << true << never << false << false << Shown::Setup;
        QTest::newRow("4 min ago") << true << true << 4 * kMinute << false << false << Shown::Child;
        QTest::newRow("exactly 5 min ago") << true << true << 5 * kMinute << false << false << Shown::Passcode;
        QTest::newRow("6 min ago") << true << true << 6 * kMinute << false << false << Shown::Passcode;
        QTest::newRow("never unlocked") << true << true << never << false << false << Shown::Passcode;
        QTest::newRow("6 min in the future") << true << true << -6 * kMinute << false << false << Shown::Passcode;
        QTest::newRow("auto-lock off") << true << false << 60 * kMinute << false << false << Shown::Child;
        QTest::newRow("auto-lock off, no passcode") << false << false << never << false << false << Shown::Child;
        QTest::newRow("locked by hand") << true << true << 0LL << true << false << Shown::Passcode;
        QTest::newRow("auto-lock off, locked by hand") << true << false << 0LL << true << false << Shown::Passcode;
        QTest::newRow("keyring locked") << true << true << 0LL << false << true << Shown::Passcode;
    }

    void firstDecision()
    {
        QFETCH(bool, passcode);
        QFETCH(bool, autoLock);
        QFETCH(qint64, lastUnlockAgo);
        QFETCH(bool, lockedByHand);
        QFETCH(bool, keyringLocked);
        QFETCH(Shown, shown);
        LockFixture lock;
        if (passcode)
            lock.storePasscode();
        lock.setSecurity(autoLock);
        if (lockedByHand)
            LockService::lockApp();
        if (lastUnlockAgo != std::numeric_limits<qint64>::min())
            lock.setLastUnlockAgo(lastUnlockAgo);
        // Failing reads of the secure store stand in for a locked keyring.
        lock.platform.secureStore().setFailingReads(keyringLocked);

        Wrapped wrapped;
        wrapped.create();

        // Checked right after construction and again after queued events run, so a deferred
        // decision cannot quietly change the first one.
        QCOMPARE(shownBy(wrapped), shown);
        // The app is never built behind the lock.
        QCOMPARE(wrapped.childrenMade, shown == Shown::Child ? 1 : 0);
        QCoreApplication::processEvents();
        QCOMPARE(shownBy(wrapped), shown);
    }

    void firstStartAsksForBiometricsBeforeTheSetup_data()
    {
        QTest::addColumn<bool>("biometricUnlock");
        QTest::addColumn<BiometricOutcome>("outcome");
        QTest::newRow("passed") << true << BiometricOutcome::Authenticated;
        QTest::newRow("cancelled") << true << BiometricOutcome::Cancelled;
        QTest::newRow("biometric unlock off") << false << BiometricOutcome::Authenticated;
    }

    // With a fingerprint enrolled and no passcode, biometric unlock is asked first, and the
    // wrapper reports loading while the prompt is open. Whether the prompt passes or is cancelled,
    // setup follows. With biometric unlock off, there is no prompt and no loading state.
    void firstStartAsksForBiometricsBeforeTheSetup()
    {
        QFETCH(bool, biometricUnlock);
        QFETCH(BiometricOutcome, outcome);
        LockFixture lock;
        lock.enrolFingerprint();
        lock.setSecurity(true, biometricUnlock);
        // Prompts stay open until answerPrompt, so the loading state can be observed in between.
        lock.biometrics.setHoldPrompts(true);

        Wrapped wrapped;
        wrapped.create();
        QCOMPARE(wrapped.wrapper->isLoading(), biometricUnlock);
        QCOMPARE(lock.biometrics.isPromptOpen(), biometricUnlock);
        lock.biometrics.answerPrompt(outcome);

        QCOMPARE(shownBy(wrapped), Shown::Setup);
        QCOMPARE(lock.biometrics.promptCount(), biometricUnlock ? 1 : 0);
    }

    // Each row sets the state at start, the time away and the auto-lock setting on return. For
    // example, 10 minutes since the last unlock with auto-lock on starts at the passcode prompt,
    // and switching auto-lock off does not lift it. A setup without a passcode ends in the app
    // once auto-lock is off.
    void returnToTheForeground_data()
    {
        QTest::addColumn<bool>("passcode");
        QTest::addColumn<qint64>("lastUnlockAgo");
        QTest::addColumn<bool>("autoLockAtStart");
        QTest::addColumn<bool>("autoLockOnReturn");
        QTest::addColumn<qint64>("awayFor");
        QTest::addColumn<Shown>("shownAtStart");
        QTest::addColumn<Shown>("shownOnReturn");
        QTest::newRow("back within 5 min")
            << true << 0LL << true << true << 4 * kMinute << Shown::Child << Shown::Child;
        QTest::newRow("back after 5 min")
            << true << 0LL << true << true << 5 * kMinute << Shown::Child << Shown::Passcode;
        QTest::newRow("auto-lock off, an hour")
            << true << 0LL << false << false << 60 * kMinute << Shown::Child << Shown::Child;
        QTest::newRow("auto-lock turned on")
            << true << 0LL << false << true << 60 * kMinute << Shown::Child << Shown::Passcode;
        // Switching auto-lock off is no way past a passcode that is being asked for.
        QTest::newRow("auto-lock turned off while asking")
            << true << 10 * kMinute << true << false << 0LL << Shown::Passcode << Shown::Passcode;
        QTest::newRow("auto-lock turned off during setup")
            << false << 0LL << true << false << 0LL << Shown::Setup << Shown::Child;
        QTest::newRow("still asking") << true << 10 * kMinute << true << true << kMinute << Shown::Passcode
                                      << Shown::Passcode;
    }

    void returnToTheForeground()
    {
        QFETCH(bool, passcode);
        QFETCH(qint64, lastUnlockAgo);
        QFETCH(bool, autoLockAtStart);
        QFETCH(bool, autoLockOnReturn);
        QFETCH(qint64, awayFor);
        QFETCH(Shown, shownAtStart);
        QFETCH(Shown, shownOnReturn);
        LockFixture lock;
        if (passcode)
            lock.storePasscode();
        lock.setSecurity(autoLockAtStart);
        lock.setLastUnlockAgo(lastUnlockAgo);
        Wrapped wrapped;
        wrapped.create();
        QCOMPARE(shownBy(wrapped), shownAtStart);
        const QPointer<QWidget> firstChild = wrapped.lastChild;
        const QPointer<LockScreen> firstScreen = wrapped.wrapper->lockScreen();

        // The clock and the setting both change before the return, so the decision made on return
        // reads the new setting and the full time away.
        lock.platform.clock().advance(awayFor);
        lock.setSecurity(autoLockOnReturn);
        // The key the service reports is recorded, then a different 32-byte key is written to the
        // secure store behind its back. A changed key after the return can only come from a fresh
        // read of the store.
        lock.platform.useVaultKey('a');
        const QByteArray keyBefore = EncryptionService::getKeyString().view().toByteArray();
        lock.platform.secureStore().write(QStringLiteral("vault_aes_key"), QByteArray(32, 'b').toBase64());
        returnToForeground();

        QCOMPARE(shownBy(wrapped), shownOnReturn);
        // Behind a lock screen nothing stays decryptable: the key is read from the store again.
        QCOMPARE(EncryptionService::getKeyString().view() != keyBefore, shownOnReturn != Shown::Child);
        // When the state is unchanged, the page count and the LockScreen object must both be the
        // originals, so the app keeps its state and the lock screen keeps its typed digits.
        if (shownAtStart == shownOnReturn) {
            // Nothing is rebuilt: the app keeps its state, the lock screen its digits.
            QCOMPARE(wrapped.childrenMade, shownAtStart == Shown::Child ? 1 : 0);
            QCOMPARE(wrapped.wrapper->lockScreen(), firstScreen.data());
        }
        // Any lock on return must have destroyed the page built at start.
        if (shownOnReturn != Shown::Child)
            QVERIFY(!firstChild);
    }

    // The same five-minute boundary applies to a hidden or minimised window: 4 minutes keeps the
    // app, 5 minutes asks. A lock by hand asks even after 0 minutes.
    void aWindowShownAgainDecidesTheLock_data()
    {
        QTest::addColumn<Hiding>("hiding");
        QTest::addColumn<qint64>("awayFor");
        QTest::addColumn<bool>("lockedByHand");
        QTest::addColumn<Shown>("shownAgain");
        QTest::newRow("hidden 4 min") << Hiding::Hidden << 4 * kMinute << false << Shown::Child;
        QTest::newRow("hidden 5 min") << Hiding::Hidden << 5 * kMinute << false << Shown::Passcode;
        QTest::newRow("hidden an hour") << Hiding::Hidden << 60 * kMinute << false << Shown::Passcode;
        QTest::newRow("hidden, locked by hand") << Hiding::Hidden << 0LL << true << Shown::Passcode;
        QTest::newRow("minimised 4 min") << Hiding::Minimised << 4 * kMinute << false << Shown::Child;
        QTest::newRow("minimised 5 min") << Hiding::Minimised << 5 * kMinute << false << Shown::Passcode;
    }

    void aWindowShownAgainDecidesTheLock()
    {
        QFETCH(Hiding, hiding);
        QFETCH(qint64, awayFor);
        QFETCH(bool, lockedByHand);
        QFETCH(Shown, shownAgain);
        LockFixture lock;
        lock.storePasscode();
        lock.setLastUnlockAgo(0);
        Wrapped wrapped;
        wrapped.create();
        // Shown so that visibility checks on the page and the lock screen are meaningful.
        wrapped.wrapper->show();
        const QPointer<QWidget> child = wrapped.lastChild;
        QVERIFY(child->isVisible());

        // Filled in inside the callback, while the window is away. The app must be covered even in
        // the rows where it later comes back unchanged.
        bool coveredWhileAway = false;
        hideAndShowAgain(wrapped.wrapper.get(), hiding, [&] {
            // Nothing of the app is left to be drawn when the window comes back.
            coveredWhileAway = !child->isVisibleTo(wrapped.wrapper.get());
            lock.platform.clock().advance(awayFor);
            if (lockedByHand)
                LockService::lockApp();
        });

        QVERIFY(coveredWhileAway);
        QCOMPARE(shownBy(wrapped), shownAgain);
        if (shownAgain == Shown::Child) {
            // Within the five minutes the app comes back as it was left.
            QCOMPARE(wrapped.wrapper->child(), child.data());
            QVERIFY(child->isVisible());
            QCOMPARE(wrapped.childrenMade, 1);
        } else {
            QVERIFY(!child);
            QVERIFY(wrapped.wrapper->lockScreen()->isVisible());
        }
    }

    // A QStackedWidget hides the wrapper when another page is made current. The test checks that
    // returning to it after an hour keeps the app, because no application state change took place.
    void aPageLaidOverTheWrapperIsNoReturn()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.setLastUnlockAgo(0);
        QStackedWidget window;
        Wrapped wrapped;
        wrapped.create();
        window.addWidget(wrapped.wrapper.get());
        auto* page = new QWidget;
        window.addWidget(page);
        window.show();

        window.setCurrentWidget(page);
        lock.platform.clock().advance(60 * kMinute);
        window.setCurrentWidget(wrapped.wrapper.get());

        // The app stayed on screen all along; only a return to it asks again.
        QCOMPARE(shownBy(wrapped), Shown::Child);
        QVERIFY(wrapped.lastChild->isVisible());
    }

    void theLockTakesTheKeyboardFromTheApp()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.setLastUnlockAgo(0);
        Wrapped wrapped;
        wrapped.create();
        wrapped.wrapper->show();
        wrapped.lastSheet->setFocus();
        QCOMPARE(wrapped.wrapper->focusWidget(), wrapped.lastSheet.data());

        // lockApp takes effect through the event loop, so events are flushed before the check.
        LockService::lockApp();
        QCoreApplication::processEvents();

        QCOMPARE(shownBy(wrapped), Shown::Passcode);
        // The focus must move from the sheet to the first key of the lock screen's keypad.
        QCOMPARE(wrapped.wrapper->focusWidget(),
                 wrapped.wrapper->lockScreen()->findChild<QAbstractButton*>(QStringLiteral("passcodeKey1")));
    }

    // Starts in setup with no passcode, turns auto-lock off and returns. The wrapper must announce
    // exactly one unlock (false), store an unlock time of 0 ago, and build the app once.
    void turningAutoLockOffDuringSetupAnnouncesTheUnlock()
    {
        LockFixture lock;
        Wrapped wrapped;
        wrapped.create();
        QCOMPARE(shownBy(wrapped), Shown::Setup);
        QList<bool> events;
        QObject listener;
        // The listener object scopes the subscription; each announced state is appended in order.
        LockService::listenToLockState(&listener, [&events](bool locked) { events.append(locked); });

        lock.setSecurity(false);
        returnToForeground();
        QCoreApplication::processEvents();

        QCOMPARE(events, QList<bool>{false});
        QCOMPARE(lock.lastUnlockAgo(), std::optional<qint64>(0));
        // The unlock it announced does not bring the setup back.
        QCOMPARE(shownBy(wrapped), Shown::Child);
        QCOMPARE(wrapped.childrenMade, 1);
    }

    // Removing the stored passcode under "app_lock_password" must lead to setup on the next
    // locking return, without offering biometrics even though a fingerprint is enrolled.
    void withoutAPasscodeTheReturnAsksForSetupEvenWithBiometrics()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.enrolFingerprint();
        lock.setLastUnlockAgo(0);
        Wrapped wrapped;
        wrapped.create();
        QCOMPARE(shownBy(wrapped), Shown::Child);

        // The keyring lost the passcode while the app was away.
        lock.platform.secureStore().remove(QStringLiteral("app_lock_password"));
        lock.platform.clock().advance(10 * kMinute);
        returnToForeground();

        QCOMPARE(shownBy(wrapped), Shown::Setup);
        QCOMPARE(lock.biometrics.promptCount(), 0);
    }

    void onlyAReturnFromAnotherStateCounts()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.setLastUnlockAgo(0);
        Wrapped wrapped;
        wrapped.create();
        // This first Active leaves the application active, so the Active emitted after an hour is
        // no transition and must not lock.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        lock.platform.clock().advance(60 * kMinute);

        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCoreApplication::processEvents();
        // Staying in the foreground never locks by itself.
        QCOMPARE(shownBy(wrapped), Shown::Child);

        // After Hidden, the next Active is a real return, and it locks without waiting for
        // processEvents.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
        QCOMPARE(shownBy(wrapped), Shown::Child);
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(shownBy(wrapped), Shown::Passcode);
    }

    // Auto-lock is off and the unlock time is renewed after the lock, yet two returns still leave
    // the passcode prompt. Only entering the passcode clears the lock in LockService as well.
    void aLockByHandHoldsWhateverTheUnlockTimeSays()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.setSecurity(false);
        lock.setLastUnlockAgo(0);
        Wrapped wrapped;
        wrapped.create();

        LockService::lockApp();
        // A passcode check elsewhere renews the unlock time, but is no unlock of this window.
        lock.setLastUnlockAgo(0);
        returnToForeground();
        QCOMPARE(shownBy(wrapped), Shown::Passcode);
        QCoreApplication::processEvents();
        returnToForeground();
        QCOMPARE(shownBy(wrapped), Shown::Passcode);

        wrapped.press(LockFixture::kPasscode);
        QCOMPARE(shownBy(wrapped), Shown::Child);
        QVERIFY(!LockService::isLocked());
    }

    void lockingDestroysEverythingBelowTheWrapper()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.setLastUnlockAgo(0);
        Wrapped wrapped;
        wrapped.create();
        const QPointer<QWidget> page = wrapped.lastChild;
        const QPointer<QWidget> sheet = wrapped.lastSheet;
        QVERIFY(page && sheet);

        // The lock is deferred: straight after lockApp the app is still shown, and only after the
        // event loop runs are the page and sheet deleted.
        LockService::lockApp();
        QCOMPARE(shownBy(wrapped), Shown::Child);
        QCoreApplication::processEvents();

        QCOMPARE(shownBy(wrapped), Shown::Passcode);
        QVERIFY(!page);
        QVERIFY(!sheet);

        // The unlock builds a second page and records an unlock time of 0 ago.
        wrapped.press(LockFixture::kPasscode);
        QCOMPARE(shownBy(wrapped), Shown::Child);
        QCOMPARE(wrapped.childrenMade, 2);
        QCOMPARE(lock.lastUnlockAgo(), std::optional<qint64>(0));
        // The lock screen goes once its own call has returned.
        QPointer<LockScreen> screen = wrapped.wrapper->findChild<LockScreen*>();
        QVERIFY(screen && screen->isHidden());
        // Runs the pending deleteLater, which is what finally destroys the hidden lock screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!screen);
    }

    // A write of the vault still on its way in the background when the lock comes lands, and is
    // told, before the lock takes the vault key and the page that made it away.
    void aLockWaitsForAVaultWriteInFlight()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.setLastUnlockAgo(0);
        Wrapped wrapped;
        wrapped.create();
        // Seeds an empty category document, so the stored result after the write holds only the
        // category added here.
        lock.platform.keyValueStore().setString(QStringLiteral("vault_categories"), QStringLiteral("{}"));
        // Encrypting once makes the service hold the key before the write starts.
        static_cast<void>(EncryptionService::encryptPassword(QStringLiteral("takes the key")));
        std::optional<bool> keyHeldWhenLanded;
        // The lock comes while the write is on its way.
        std::atomic<bool> writing = false;
        // The hook runs as the write starts and sleeps 300 ms, so the lock arrives while the write
        // is still in progress. The flag is atomic because it is set by the writer and polled by
        // the test.
        lock.platform.keyValueStore().beforeNextWrite([&writing] {
            writing = true;
            QThread::msleep(300);
        });
        VaultRepository& repository = VaultRepository::instance();
        const auto addMail = [](VaultDocument& document) {
            document.categories().append(VaultCategory{QStringLiteral("Mail"), {}});
            return true;
        };
        // The call itself reports Written. The callback then checks the result again and, by
        // counting secure store reads around one more encryption, records whether the key was
        // still held when the write landed.
        QCOMPARE(repository.writeInBackground(repository.revision(), addMail, {},
                                              [&](VaultRepository::WriteResult result) {
                                                  QCOMPARE(result, VaultRepository::WriteResult::Written);
                                                  // A key still held is used without asking the secure store again.
                                                  const int reads = lock.platform.secureStore().readCount();
                                                  static_cast<void>(
                                                      EncryptionService::encryptPassword(QStringLiteral("held")));
                                                  keyHeldWhenLanded = lock.platform.secureStore().readCount() == reads;
                                              }),
                 VaultRepository::WriteResult::Written);

        // Waits until the write has really started before locking.
        QTRY_VERIFY(writing);
        LockService::lockApp();
        QCoreApplication::processEvents();

        QCOMPARE(shownBy(wrapped), Shown::Passcode);
        // An engaged optional proves the callback ran before the lock finished; true proves the
        // key was still held then.
        QCOMPARE(keyHeldWhenLanded, std::optional(true));
        QCOMPARE(lock.platform.keyValueStore().string(QStringLiteral("vault_categories")),
                 std::optional(QStringLiteral(R"({"Mail":[]})")));
    }

    void anUnlockInTheQuickSearchWindowReachesTheWrapper()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.setLastUnlockAgo(10 * kMinute);
        Wrapped wrapped;
        wrapped.create();
        // The last unlock was 10 minutes ago, so the wrapper starts at the passcode prompt.
        QCOMPARE(shownBy(wrapped), Shown::Passcode);

        // Repeats what another window does on a correct passcode: verify, renew the timer, notify.
        // The wrapper follows only once queued events run.
        QVERIFY(LockService::verifyPassword("246810"));
        LockService::resetUnlockTimer();
        LockService::notifyUnlocked();
        QCOMPARE(shownBy(wrapped), Shown::Passcode);
        QCoreApplication::processEvents();
        QCOMPARE(shownBy(wrapped), Shown::Child);
    }

    // While the keyring cannot be read, the prompt stays on the passcode through an unlock notice,
    // a lock by hand and a return, and never turns into setup. Once reads work again, the stored
    // passcode unlocks.
    void anUnreadableKeyringNeverOffersANewPasscode()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.setLastUnlockAgo(10 * kMinute);
        Wrapped wrapped;
        wrapped.create();
        lock.platform.secureStore().setFailingReads(true);

        LockService::notifyUnlocked();
        QCoreApplication::processEvents();
        QCOMPARE(shownBy(wrapped), Shown::Passcode);
        LockService::lockApp();
        QCoreApplication::processEvents();
        QCOMPARE(shownBy(wrapped), Shown::Passcode);
        returnToForeground();
        QCOMPARE(shownBy(wrapped), Shown::Passcode);

        lock.platform.secureStore().setFailingReads(false);
        wrapped.press(LockFixture::kPasscode);
        QCOMPARE(shownBy(wrapped), Shown::Child);
    }

    void setupLeadsToTheApp()
    {
        LockFixture lock;
        Wrapped wrapped;
        wrapped.create();
        QCOMPARE(shownBy(wrapped), Shown::Setup);

        // The first entry switches the lock screen to confirming; the same digits again finish
        // setup, open the app and store them as the passcode.
        wrapped.press(QStringLiteral("135790"));
        QVERIFY(wrapped.wrapper->lockScreen()->isConfirming());
        wrapped.press(QStringLiteral("135790"));

        QCOMPARE(shownBy(wrapped), Shown::Child);
        QVERIFY(LockService::verifyPassword("135790"));
    }

    void aForgottenPasscodeResetEndsInSetup()
    {
        LockFixture lock;
        lock.storePasscode();
        // Security on with the second setting off, as in noBiometricsWhenTheSettingIsOff; a
        // fingerprint is still enrolled for the reset flow.
        lock.setSecurity(true, false);
        lock.enrolFingerprint();
        lock.setLastUnlockAgo(10 * kMinute);
        Wrapped wrapped;
        wrapped.create();
        wrapped.wrapper->resize(480, 900);
        wrapped.wrapper->show();

        // Exactly the number of wrong six-digit attempts needed for the forgotten passcode button,
        // which is then clicked with biometrics scripted to pass.
        for (int attempt = 0; attempt < LockScreen::kAttemptsBeforeForgotPassword; ++attempt)
            wrapped.press(QStringLiteral("000000"));
        lock.biometrics.scriptOutcome(BiometricOutcome::Authenticated);
        wrapped.wrapper->findChild<QAbstractButton*>(QStringLiteral("lockForgotPasswordButton"))->click();

        // The reset completes asynchronously, so the state is polled. It must end in setup with
        // the passcode removed and the app never built.
        QTRY_COMPARE(shownBy(wrapped), Shown::Setup);
        QVERIFY(!lock.hasStoredPasscode());
        QCOMPARE(wrapped.childrenMade, 0);
    }

    // The wrapper is destroyed in the inner scope. The lock, unlock and return that follow, with
    // events flushed, must leave the test running without failure.
    void eventsAfterTheWrapperHasGoneChangeNothing()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.setLastUnlockAgo(0);
        {
            Wrapped wrapped;
            wrapped.create();
        }
        LockService::lockApp();
        LockService::notifyUnlocked();
        returnToForeground();
        QCoreApplication::processEvents();
    }
};

} // namespace test_lock_wrapper

QUILLBOX_TEST_MAIN(test_lock_wrapper::TestLockWrapper)
#include "test_lock_wrapper.moc"
