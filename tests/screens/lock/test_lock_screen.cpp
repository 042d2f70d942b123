/*
 * Exercises the lock screen in setup and unlock modes through its keypad buttons, the keyboard,
 * its biometric prompt and its layout. Each test pairs a LockFixture, which holds the stored
 * passcode, the secure store and scripted biometrics, with a Screen that owns a shown LockScreen
 * and counts calls of its unlocked action. Setup takes six digits twice and stores them only when
 * both entries match. Unlock compares six digits with the stored passcode and offers a
 * forgot-password path after repeated failures. Helpers find parts by object name and read back
 * the title, the filled dots, the error label and the snack bar.
 */
#include "lock_fixture.h"
#include "screens/lock/lock_screen.h"
#include "screens/lock/passcode_dots.h"
#include "test_program.h"
#include "typed_key.h"
#include "ui/controls/button_keys.h"
#include "ui/controls/ui_animations.h"
#include "ui/snack_bar/snack_bar_host.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>

namespace test_lock_screen {

using namespace Qt::Literals::StringLiterals;

namespace {

// A lock screen shown in its own window, counting the calls of its unlocked action.
struct Screen
{
    // Declared before screen so it is initialised before the LockScreen that captures this in its
    // unlocked action, and so it is still alive while that screen is destroyed.
    int unlocked = 0;
    LockScreen screen;

    // biometricUnlockEnabled defaults to true; tests that must not open an automatic prompt pass
    // false.
    explicit Screen(bool setupMode, bool biometricUnlockEnabled = true, QSize size = QSize(480, 960))
        : screen(setupMode, biometricUnlockEnabled, [this] { ++unlocked; })
    {
        screen.resize(size);
        screen.show();
    }

    // Runs pending events and forces the layout to apply, so geometry read straight afterwards
    // reflects the parts just shown or hidden.
    void settle()
    {
        QCoreApplication::processEvents();
        screen.layout()->activate();
    }
    // Where a part of the screen lies, in the screen's own coordinates.
    QRect placeOf(const QString& name)
    {
        // Maps the part's top-left corner into screen coordinates, so parts inside different
        // nested widgets can be compared with each other and with screen.rect().
        const auto* part = screen.findChild<QWidget*>(name);
        return QRect(part->mapTo(&screen, QPoint(0, 0)), part->size());
    }

    void press(const QString& keys)
    {
        for (const QChar key : keys) {
            // '<' stands for the backspace key and any other character names a digit key, so
            // "2468<810" clicks 2, 4, 6, 8, backspace, 8, 1, 0.
            const QString name =
                key == u'<' ? QStringLiteral("passcodeKeyBackspace") : QStringLiteral("passcodeKey") + key;
            button(name)->click();
        }
    }
    // Types at the widget that has the keyboard focus, as the keyboard does.
    void type(const QList<TypedKey>& keys)
    {
        for (const TypedKey& key : keys)
            typeKey(screen.focusWidget() ? screen.focusWidget() : &screen, key);
    }
    QAbstractButton* button(const QString& name) { return screen.findChild<QAbstractButton*>(name); }
    // isHidden reflects only explicit hiding, so this reads the screen's own choice for the part
    // rather than whether its window is on screen.
    bool shows(const QString& name) { return !button(name)->isHidden(); }
    QString title() { return screen.findChild<QLabel*>(QStringLiteral("lockTitle"))->text(); }
    int dots() { return screen.findChild<PasscodeDots*>()->filledCount(); }
    QString error()
    {
        const QLabel* label = screen.findChild<QLabel*>(QStringLiteral("lockError"));
        // A hidden label counts as no error, whatever text it still holds.
        return label->isHidden() ? QString() : label->text();
    }
    QString snackBar()
    {
        const SnackBarHost* host = SnackBarHost::forWindow(&screen);
        // Empty while no snack bar is showing, so text left over from an earlier message is not
        // read.
        return host->isShowing() ? host->currentText() : QString();
    }
};

const QString kIncorrect = QStringLiteral("Incorrect password. Please try again.");
const QString kMismatch = QStringLiteral("Passwords do not match. Please try again.");

QList<TypedKey> digits(const char* values, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QList<TypedKey> keys;
    // Walks the C string up to its terminating zero, one TypedKey per character, all with the same
    // modifiers.
    for (const char* value = values; *value; ++value)
        keys.append(digitKey(*value, modifiers));
    return keys;
}

const TypedKey kBackspace{Qt::Key_Backspace};
// Enter and Tab carry the text the keyboard would produce, unlike kBackspace, which has only its
// key code.
const TypedKey kEnter{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")};
const TypedKey kTab{Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")};

} // namespace

class TestLockScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set once here, so it holds for every test slot of this object before any screen is
        // built.
        UiAnimations::setEnabled(false);
        // Enter presses a focused button through the toolkit, as in the app.
        ButtonKeys::installOn(*qApp);
    }

    void setupAsksTwiceAndStoresThePasscode()
    {
        LockFixture lock;
        Screen screen(true);
        QCOMPARE(screen.title(), QStringLiteral("Set Up Lock Password"));
        QVERIFY(!screen.shows(QStringLiteral("lockResetPasswordButton")));

        // Five digits only fill dots. The sixth completes the first entry and switches to
        // confirmation with zero dots and the start-over button shown.
        screen.press(QStringLiteral("13579"));
        QCOMPARE(screen.dots(), 5);
        screen.press(QStringLiteral("1"));
        QVERIFY(screen.screen.isConfirming());
        QCOMPARE(screen.title(), QStringLiteral("Confirm Password"));
        QCOMPARE(screen.dots(), 0);
        QVERIFY(screen.shows(QStringLiteral("lockResetPasswordButton")));
        // Backspace never leads back to the first step.
        screen.press(QStringLiteral("<"));
        QVERIFY(screen.screen.isConfirming());

        // Six matching digits store the passcode and call the unlocked action once.
        screen.press(QStringLiteral("135791"));
        QCOMPARE(screen.unlocked, 1);
        QVERIFY(LockService::verifyPassword("135791"));
    }

    void aDifferentConfirmationKeepsTheFirstEntry()
    {
        LockFixture lock;
        Screen screen(true);
        // The twelve digits are 111111 as the first entry and 222222 as a confirmation that
        // differs.
        screen.press(QStringLiteral("111111222222"));

        // After the mismatch the screen stays confirming and keeps the first entry, so nothing is
        // stored and the dots empty.
        QCOMPARE(screen.error(), kMismatch);
        QVERIFY(screen.screen.isConfirming());
        QCOMPARE(screen.dots(), 0);
        QCOMPARE(screen.unlocked, 0);
        QVERIFY(!lock.hasStoredPasscode());

        // A digit hides the error before it shows.
        screen.press(QStringLiteral("1"));
        QCOMPARE(screen.error(), QString());
        // The 1 above plus these five make six ones, which match the kept first entry.
        screen.press(QStringLiteral("11111"));
        QCOMPARE(screen.unlocked, 1);
        QVERIFY(LockService::verifyPassword("111111"));
    }

    void startingOverForgetsBothEntries()
    {
        LockFixture lock;
        Screen screen(true);
        // 111111 completes the first entry and 22 starts the confirmation; the reset button then
        // discards both.
        screen.press(QStringLiteral("11111122"));
        screen.button(QStringLiteral("lockResetPasswordButton"))->click();

        QVERIFY(!screen.screen.isConfirming());
        QCOMPARE(screen.dots(), 0);
        QCOMPARE(screen.title(), QStringLiteral("Set Up Lock Password"));
        // Twelve threes go in as both entries of a fresh setup.
        screen.press(QStringLiteral("333333333333"));
        QCOMPARE(screen.unlocked, 1);
        QVERIFY(LockService::verifyPassword("333333"));
    }

    void aFailedStoreKeepsTheDigitsForAnotherTry()
    {
        LockFixture lock;
        // The secure store refuses writes before the screen is built, so even a matching
        // confirmation cannot be stored.
        lock.platform.secureStore().setFailingWrites(true);
        Screen screen(true);
        screen.press(QStringLiteral("123456123456"));

        QCOMPARE(screen.error(), QStringLiteral("Failed to set up lock. Please try again."));
        QCOMPARE(screen.unlocked, 0);
        // The six confirmation digits stay filled after the failed store, ready to be sent again.
        QCOMPARE(screen.dots(), 6);

        lock.platform.secureStore().setFailingWrites(false);
        // Backspace removes the last 6 and typing it again resubmits the same confirmation, which
        // is now stored.
        screen.press(QStringLiteral("<6"));
        QCOMPARE(screen.unlocked, 1);
        QVERIFY(LockService::verifyPassword("123456"));
    }

    void unlockTakesTheStoredPasscode()
    {
        LockFixture lock;
        lock.storePasscode();
        Screen screen(false);
        QCOMPARE(screen.title(), QStringLiteral("Enter Password"));

        // A wrong six-digit entry clears the dots and shows the error, without unlocking or
        // recording an unlock time.
        screen.press(QStringLiteral("246811"));
        QCOMPARE(screen.error(), kIncorrect);
        QCOMPARE(screen.dots(), 0);
        QCOMPARE(screen.unlocked, 0);
        QVERIFY(!lock.lastUnlockAgo());

        // Backspace drops the second 8, so the digits entered are 246810, the passcode the fixture
        // stores. Success resets the failure count and records an unlock that lastUnlockAgo
        // reports as 0.
        screen.press(QStringLiteral("2468<810"));
        QCOMPARE(screen.unlocked, 1);
        QCOMPARE(screen.screen.failedAttempts(), 0);
        QCOMPARE(lock.lastUnlockAgo(), std::optional<qint64>(0));
    }

    void forgotPasswordAppearsAfterFiveWrongPasscodes()
    {
        LockFixture lock;
        lock.storePasscode();
        Screen screen(false);
        // Seven wrong entries: the forgot button stays hidden before attempt
        // kAttemptsBeforeForgotPassword and is shown from that attempt on, while every attempt
        // still shows the incorrect message.
        for (int attempt = 1; attempt <= 7; ++attempt) {
            screen.press(QStringLiteral("000000"));
            QCOMPARE(screen.shows(QStringLiteral("lockForgotPasswordButton")),
                     attempt >= LockScreen::kAttemptsBeforeForgotPassword);
            QCOMPARE(screen.error(), kIncorrect);
        }
        QCOMPARE(screen.screen.failedAttempts(), 7);
        // The attempts are not limited.
        screen.press(LockFixture::kPasscode);
        QCOMPARE(screen.unlocked, 1);
    }

    void forgotPasswordFlow_data()
    {
        QTest::addColumn<bool>("reader");
        QTest::addColumn<BiometricOutcome>("outcome");
        QTest::addColumn<bool>("clearFails");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("reset");
        // Without an enrolled reader no prompt opens and nothing is reset. A failed check and a
        // facility error both give the same refusal. Only a passed check with a working store
        // clears the passcode.
        QTest::newRow("no biometrics") << false << BiometricOutcome::Authenticated << false
                                       << QStringLiteral("Biometric authentication is required to reset your lock "
                                                         "password. Please use a device with fingerprint or face "
                                                         "ID support.")
                                       << false;
        QTest::newRow("check failed") << true << BiometricOutcome::Failed << false
                                      << QStringLiteral("Biometric authentication failed. Cannot reset password "
                                                        "without verification.")
                                      << false;
        QTest::newRow("facility error") << true << BiometricOutcome::Error << false
                                        << QStringLiteral("Biometric authentication failed. Cannot reset password "
                                                          "without verification.")
                                        << false;
        QTest::newRow("passed") << true << BiometricOutcome::Authenticated << false
                                << QStringLiteral("Lock password has been reset. Please set up a new password.")
                                << true;
        QTest::newRow("passed, clearing fails")
            << true << BiometricOutcome::Authenticated << true
            << QStringLiteral("Failed to reset lock password. Please try again.") << false;
    }

    void forgotPasswordFlow()
    {
        QFETCH(bool, reader);
        QFETCH(BiometricOutcome, outcome);
        QFETCH(bool, clearFails);
        QFETCH(QString, message);
        QFETCH(bool, reset);
        LockFixture lock;
        lock.storePasscode();
        if (reader)
            lock.enrolFingerprint();
        // The reset needs a biometric check whether or not biometric unlock is on.
        Screen screen(false, false);
        // Thirty zeros are five wrong six-digit entries, enough to show the forgot button.
        screen.press(QStringLiteral("000000000000000000000000000000"));
        // The outcome and the store failure are set after the wrong entries and before the click,
        // so they affect only the reset.
        lock.biometrics.scriptOutcome(outcome);
        lock.platform.secureStore().setFailingWrites(clearFails);

        screen.button(QStringLiteral("lockForgotPasswordButton"))->click();

        // QTRY_COMPARE waits for the message, since the reset result arrives through the event
        // loop.
        QTRY_COMPARE(screen.snackBar(), message);
        QCOMPARE(lock.biometrics.promptCount(), reader ? 1 : 0);
        if (reader)
            QCOMPARE(lock.biometrics.lastReason(),
                     QStringLiteral("To reset your lock password, please authenticate with your biometric "
                                    "(fingerprint or face ID)."));
        // The stored passcode is gone exactly when the reset succeeded.
        QCOMPARE(lock.hasStoredPasscode(), !reset);
        if (reset) {
            QCOMPARE(screen.error(), QString());
            // After a reset the unlocked action is not called at once; the QTRY waits for its
            // later call.
            QCOMPARE(screen.unlocked, 0);
            QTRY_COMPARE(screen.unlocked, 1);
        } else {
            // Waiting 600 ms with no unlock shows that no delayed action follows a refused reset.
            QTest::qWait(600);
            QCOMPARE(screen.unlocked, 0);
        }
    }

    void biometricPromptOpensByItselfOnlyToUnlock_data()
    {
        QTest::addColumn<bool>("setupMode");
        QTest::addColumn<bool>("biometricUnlock");
        QTest::addColumn<bool>("reader");
        QTest::addColumn<bool>("prompt");
        QTest::newRow("unlock") << false << true << true << true;
        QTest::newRow("setup") << true << true << true << false;
        QTest::newRow("biometric unlock off") << false << false << true << false;
        QTest::newRow("no reader") << false << true << false << false;
    }

    void biometricPromptOpensByItselfOnlyToUnlock()
    {
        QFETCH(bool, setupMode);
        QFETCH(bool, biometricUnlock);
        QFETCH(bool, reader);
        QFETCH(bool, prompt);
        LockFixture lock;
        lock.storePasscode();
        if (reader)
            lock.enrolFingerprint();
        // Held prompts stay open until answerPrompt, so the test decides when each one finishes.
        lock.biometrics.setHoldPrompts(true);

        Screen screen(setupMode, biometricUnlock);
        // No prompt opens during construction. It opens only once the event loop runs, and only
        // when unlocking with biometric unlock on and a reader enrolled.
        QCOMPARE(lock.biometrics.promptCount(), 0);
        QCoreApplication::processEvents();

        QCOMPARE(lock.biometrics.promptCount(), prompt ? 1 : 0);
        QCOMPARE(screen.shows(QStringLiteral("lockBiometricButton")), prompt);
        if (!prompt)
            return;
        QCOMPARE(lock.biometrics.lastReason(), QStringLiteral("Authenticate to access your vault"));
        // No second prompt while one is open.
        screen.button(QStringLiteral("lockBiometricButton"))->click();
        QCOMPARE(lock.biometrics.promptCount(), 1);

        // A cancelled prompt neither unlocks nor shows an error, and once it is closed the button
        // can open a second one.
        lock.biometrics.answerPrompt(BiometricOutcome::Cancelled);
        QCOMPARE(screen.unlocked, 0);
        QCOMPARE(screen.error(), QString());
        screen.button(QStringLiteral("lockBiometricButton"))->click();
        QCOMPARE(lock.biometrics.promptCount(), 2);
        lock.biometrics.answerPrompt(BiometricOutcome::Authenticated);
        QCOMPARE(screen.unlocked, 1);
    }

    void aScreenThatGoesClosesItsPrompt()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.enrolFingerprint();
        lock.biometrics.setHoldPrompts(true);
        int unlocked = 0;
        {
            Screen screen(false);
            QCoreApplication::processEvents();
            QVERIFY(lock.biometrics.isPromptOpen());
            unlocked = screen.unlocked;
        }
        // Destroying the screen cancels its open prompt exactly once.
        QCOMPARE(lock.biometrics.cancelCount(), 1);
        QVERIFY(!lock.biometrics.isPromptOpen());
        QCOMPARE(unlocked, 0);
    }

    void keyboard_data()
    {
        QTest::addColumn<bool>("setupMode");
        QTest::addColumn<QList<TypedKey>>("keys");
        QTest::addColumn<int>("dots");
        QTest::addColumn<bool>("confirming");
        QTest::addColumn<int>("unlocked");
        // A passcode that is taken leaves its dots to the screen that replaces this one.
        QTest::newRow("setup, typed twice") << true << digits("135790135790") << 6 << true << 1;
        QTest::newRow("setup, numeric keypad") << true << digits("135790135790", Qt::KeypadModifier) << 6 << true << 1;
        // Six digits finish the first entry and leave the confirmation empty.
        QTest::newRow("setup, first entry") << true << digits("135790") << 0 << true << 0;
        // Backspace removes the 7 of the second entry, and 790 then completes it.
        QTest::newRow("setup, backspace in the confirmation")
            << true << (digits("1357901357") + QList<TypedKey>{kBackspace} + digits("790")) << 6 << true << 1;
        QTest::newRow("unlock") << false << digits("246810") << 6 << false << 1;
        QTest::newRow("unlock, backspace")
            << false << (digits("2468") + QList<TypedKey>{kBackspace, kBackspace} + digits("6810")) << 6 << false << 1;
        // 135790 is not the stored passcode, so the dots clear without unlocking.
        QTest::newRow("unlock, wrong passcode") << false << digits("135790") << 0 << false << 0;
        // Shift with 0 gives ')', which is not a digit, so only the five digits before it count.
        QTest::newRow("a shifted digit is a symbol")
            << false
            << (digits("24681") + QList<TypedKey>{{Qt::Key_ParenRight, Qt::ShiftModifier, QStringLiteral(")")}}) << 5
            << false << 0;
        // The second key is an auto-repeat of 2 and adds no dot.
        QTest::newRow("a held key repeats nothing")
            << false << QList<TypedKey>{digitKey('2'), {Qt::Key_2, Qt::NoModifier, QStringLiteral("2"), true}} << 1
            << false << 0;
        QTest::newRow("a letter") << false << QList<TypedKey>{{Qt::Key_A, Qt::NoModifier, QStringLiteral("a")}} << 0
                                  << false << 0;
        // The focus starts on the first key of the keypad, so Enter types it.
        QTest::newRow("enter presses the focused key") << true << QList<TypedKey>{kEnter} << 1 << false << 0;
    }

    void keyboard()
    {
        QFETCH(bool, setupMode);
        QFETCH(QList<TypedKey>, keys);
        QFETCH(int, dots);
        QFETCH(bool, confirming);
        QFETCH(int, unlocked);
        LockFixture lock;
        if (!setupMode)
            lock.storePasscode();
        Screen screen(setupMode);

        screen.type(keys);

        QCOMPARE(screen.dots(), dots);
        QCOMPARE(screen.screen.isConfirming(), confirming);
        QCOMPARE(screen.unlocked, unlocked);
        // In setup, a passcode is stored exactly when the unlocked action ran.
        if (setupMode)
            QCOMPARE(lock.hasStoredPasscode(), unlocked == 1);
    }

    void theKeyboardStartsOnTheFirstKey()
    {
        LockFixture lock;
        Screen screen(true);
        QCOMPARE(screen.screen.focusWidget(), screen.button(QStringLiteral("passcodeKey1")));

        // Two Tabs move focus from key 1 to key 3 and Enter presses it. Backtab then returns to
        // key 2 for the next Enter, so with four nines the six digits 3, 2, 9, 9, 9, 9 complete
        // the first entry.
        screen.type({kTab, kTab, kEnter});
        QCOMPARE(screen.screen.focusWidget(), screen.button(QStringLiteral("passcodeKey3")));
        screen.type({{Qt::Key_Backtab, Qt::ShiftModifier}, kEnter});
        QCOMPARE(screen.screen.focusWidget(), screen.button(QStringLiteral("passcodeKey2")));
        screen.type(digits("9999"));
        QVERIFY(screen.screen.isConfirming());
    }

    void theWholeScreenFitsTheWindow_data()
    {
        QTest::addColumn<bool>("setupMode");
        QTest::addColumn<QSize>("size");
        QTest::newRow("setup, smallest window") << true << QSize(560, 520);
        QTest::newRow("unlock, smallest window") << false << QSize(560, 520);
        QTest::newRow("unlock, default window") << false << QSize(1200, 800);
    }

    void theWholeScreenFitsTheWindow()
    {
        QFETCH(bool, setupMode);
        QFETCH(QSize, size);
        LockFixture lock;
        lock.storePasscode();
        lock.enrolFingerprint();
        // An enrolled reader and held prompts keep the biometric button shown, so it can be part
        // of the fit check.
        lock.biometrics.setHoldPrompts(true);
        Screen screen(setupMode, true, size);
        if (!setupMode)
            screen.press(QString(6 * LockScreen::kAttemptsBeforeForgotPassword, u'0'));
        screen.settle();

        // The badge, both ends of the keypad and each mode's lowest optional button must all lie
        // within the window.
        const QString lowest = setupMode ? u"lockResetPasswordButton"_s : u"lockForgotPasswordButton"_s;
        for (const QString& part : {u"lockBadge"_s, u"passcodeKey1"_s, u"passcodeKeyBackspace"_s, lowest})
            QVERIFY2(screen.screen.rect().contains(screen.placeOf(part)), qPrintable(part));
        if (!setupMode)
            QVERIFY(screen.screen.rect().contains(screen.placeOf(u"lockBiometricButton"_s)));
        // Shrunk as a whole, the keys stay large enough to hit.
        QVERIFY(screen.placeOf(u"passcodeKey1"_s).height() >= 40);
        // At a height of 800 or more the keys keep their full 80-pixel height; smaller windows may
        // shrink them, but not below 40.
        if (size.height() >= 800)
            QCOMPARE(screen.placeOf(u"passcodeKey1"_s).height(), 80);
    }

    void theHeaderStaysWhereItIs_data()
    {
        QTest::addColumn<bool>("setupMode");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("appeared");
        QTest::newRow("setup, mismatch") << true << QSize(560, 520) << u"111111222222"_s
                                         << u"lockResetPasswordButton"_s;
        QTest::newRow("setup, mismatch, large")
            << true << QSize(1200, 800) << u"111111222222"_s << u"lockResetPasswordButton"_s;
        QTest::newRow("unlock, five wrong")
            << false << QSize(560, 520) << QString(30, u'0') << u"lockForgotPasswordButton"_s;
        QTest::newRow("unlock, five wrong, large")
            << false << QSize(1200, 800) << QString(30, u'0') << u"lockForgotPasswordButton"_s;
    }

    void theHeaderStaysWhereItIs()
    {
        QFETCH(bool, setupMode);
        QFETCH(QSize, size);
        QFETCH(QString, typed);
        QFETCH(QString, appeared);
        LockFixture lock;
        lock.storePasscode();
        // Biometric unlock is off, so this screen opens no prompt.
        Screen screen(setupMode, false, size);
        screen.settle();
        // Taken before typing, to be compared once the error and the new button have appeared.
        const QRect title = screen.placeOf(u"lockTitle"_s);
        const QRect keypad = screen.placeOf(u"passcodeKeypad"_s);
        QVERIFY(!screen.shows(appeared));

        screen.press(typed);
        screen.settle();

        QVERIFY(!screen.error().isEmpty());
        QVERIFY(screen.shows(appeared));
        // The error and the newly shown button must not push the title down, nor move or resize
        // the keypad.
        QCOMPARE(screen.placeOf(u"lockTitle"_s).top(), title.top());
        QCOMPARE(screen.placeOf(u"passcodeKeypad"_s), keypad);
    }

    void aModeChangeKeepsWhatWasTyped()
    {
        LockFixture lock;
        Screen screen(true);
        screen.press(QStringLiteral("123"));
        // Switching mode changes the title but keeps the three digits already typed.
        screen.screen.setSetupMode(false);
        QCOMPARE(screen.title(), QStringLiteral("Enter Password"));
        QCOMPARE(screen.dots(), 3);
        screen.screen.setSetupMode(true);
        QCOMPARE(screen.title(), QStringLiteral("Set Up Lock Password"));
        QCOMPARE(screen.dots(), 3);
    }
};

} // namespace test_lock_screen

QUILLBOX_TEST_MAIN(test_lock_screen::TestLockScreen)
#include "test_lock_screen.moc"
