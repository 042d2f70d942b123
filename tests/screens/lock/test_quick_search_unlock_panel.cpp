/*
 * Tests the quick-search unlock panel, a compact passcode entry driven by the keyboard or an
 * on-screen keypad, with an error label, a close button and an optional biometric prompt. Panel
 * bundles the widget with counters for its close and unlock callbacks and with FakeWindowState.
 * That fake replaces the desktop shell's report, letting a test set the window's active flag and
 * finish its readiness by hand. The tests cover which keys are taken, the keypad's focus and
 * accessible names, unlimited wrong attempts, and when the biometric prompt may open. It opens
 * only after the window is active and ready, within time limits when either never comes, and not
 * after the panel is gone.
 */
#include "catalogue_holder.h"
#include "core/desktop/quick_search_window_state.h"
#include "lock_fixture.h"
#include "screens/lock/passcode_dots.h"
#include "screens/lock/quick_search_unlock_panel.h"
#include "test_program.h"
#include "typed_key.h"
#include "ui/controls/ui_animations.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>

namespace test_quick_search_unlock_panel {

namespace {

// The quick-search window as the desktop shell reports it: the flag, and a readiness the test
// completes by hand.
class FakeWindowState : public QuickSearchWindowState
{
public:
    // Read by the panel whenever it asks, so a test may flip it at any time.
    bool active = false;
    // Empty until complete is called; from then on every new request is answered at once with the
    // stored value.
    std::optional<bool> readiness;
    // Requests made before complete, held until it is called.
    QList<AsyncReply<bool>> waiting;

    bool isQuickSearchWindowActive() const override { return active; }
    void whenQuickSearchWindowReady(AsyncReply<bool> reply) override
    {
        if (readiness)
            reply(*readiness);
        else
            waiting.append(reply);
    }
    void complete(bool ready)
    {
        readiness = ready;
        // The list is swapped out before the replies run, so a reply that asks again cannot change
        // the list being walked.
        for (const AsyncReply<bool>& reply : std::exchange(waiting, {}))
            reply(ready);
    }
};

struct Panel
{
    int closed = 0;
    int unlocked = 0;
    // Declared before panel, so it is built before the panel receives its address and destroyed
    // after the panel.
    FakeWindowState windowState;
    std::unique_ptr<QuickSearchUnlockPanel> panel;

    // Passing false gives the panel a null window state. The panel is shown at a fixed size, so
    // its keypad and buttons exist and can take focus.
    explicit Panel(bool withWindowState = true)
        : panel(std::make_unique<QuickSearchUnlockPanel>(
              withWindowState ? &windowState : nullptr, [this] { ++closed; }, [this] { ++unlocked; }))
    {
        panel->resize(560, 520);
        panel->show();
    }

    // Sends the key down and up; answers whether the panel took the key down.
    bool type(const TypedKey& key) { return typeKey(panel.get(), key); }
    // Each character of the null-terminated string is typed as one digit key. Whether a key is
    // taken is ignored.
    void typeDigits(const char* digits)
    {
        for (const char* value = digits; *value; ++value)
            type(digitKey(*value));
    }
    int dots() { return panel->findChild<PasscodeDots*>()->filledCount(); }
    // A hidden label reads as an empty string, so tests compare against an empty QString for "no
    // error".
    QString error()
    {
        const QLabel* label = panel->findChild<QLabel*>(QStringLiteral("lockError"));
        return label->isHidden() ? QString() : label->text();
    }
    QAbstractButton* button(const QString& name) { return panel->findChild<QAbstractButton*>(name); }
};

// The English error text; these tests run in the default locale, apart from the localised keypad
// test.
const QString kIncorrect = QStringLiteral("Incorrect password. Please try again.");

} // namespace

class TestQuickSearchUnlockPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UiAnimations::setEnabled(false); }

    // lastTaken is the panel's answer to the final key only. For example, five digits then a sixth
    // unlock with 6 dots, while five digits then Enter leave 5 dots and Enter untaken. Shifted
    // symbols, auto-repeated keys, letters and digits of another script are refused. Backspace is
    // taken even with nothing to delete, and Escape closes while keeping the dots.
    void keyboard_data()
    {
        QTest::addColumn<QList<TypedKey>>("keys");
        QTest::addColumn<bool>("lastTaken");
        QTest::addColumn<int>("dots");
        QTest::addColumn<int>("unlocked");
        QTest::addColumn<int>("closed");
        // One digit short of a full passcode, so each row decides what its last key does.
        const QList<TypedKey> fiveDigits{digitKey('2'), digitKey('4'), digitKey('6'), digitKey('8'), digitKey('1')};
        QTest::newRow("digits unlock") << (fiveDigits + QList<TypedKey>{digitKey('0')}) << true << 6 << 1 << 0;
        QTest::newRow("numeric keypad") << QList<TypedKey>{digitKey('2', Qt::KeypadModifier),
                                                           digitKey('4', Qt::KeypadModifier),
                                                           digitKey('6', Qt::KeypadModifier),
                                                           digitKey('8', Qt::KeypadModifier),
                                                           digitKey('1', Qt::KeypadModifier),
                                                           digitKey('0', Qt::KeypadModifier)}
                                        << true << 6 << 1 << 0;
        QTest::newRow("shift and a digit")
            << (fiveDigits + QList<TypedKey>{{Qt::Key_ParenRight, Qt::ShiftModifier, QStringLiteral(")")}}) << false
            << 5 << 0 << 0;
        QTest::newRow("a held key repeats nothing")
            << QList<TypedKey>{digitKey('2'), {Qt::Key_2, Qt::NoModifier, QStringLiteral("2"), true}} << false << 1 << 0
            << 0;
        QTest::newRow("backspace") << QList<TypedKey>{digitKey('2'), digitKey('4'), {Qt::Key_Backspace}} << true << 1
                                   << 0 << 0;
        QTest::newRow("backspace on nothing") << QList<TypedKey>{{Qt::Key_Backspace}} << true << 0 << 0 << 0;
        QTest::newRow("enter does nothing")
            << (fiveDigits + QList<TypedKey>{{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")}}) << false << 5 << 0
            << 0;
        QTest::newRow("a letter") << QList<TypedKey>{{Qt::Key_A, Qt::NoModifier, QStringLiteral("a")}} << false << 0
                                  << 0 << 0;
        QTest::newRow("a digit of another script")
            << QList<TypedKey>{{Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u0662")}} << false << 0 << 0 << 0;
        QTest::newRow("escape closes") << QList<TypedKey>{digitKey('2'), {Qt::Key_Escape}} << true << 1 << 0 << 1;
        QTest::newRow("a held escape") << QList<TypedKey>{{Qt::Key_Escape, Qt::NoModifier, {}, true}} << false << 0 << 0
                                       << 0;
    }

    void keyboard()
    {
        QFETCH(QList<TypedKey>, keys);
        QFETCH(bool, lastTaken);
        QFETCH(int, dots);
        QFETCH(int, unlocked);
        QFETCH(int, closed);
        LockFixture lock;
        lock.storePasscode();
        // Ten minutes ago, so an unlock shows up as a new time of 0 and a mere close leaves 10
        // minutes.
        lock.setLastUnlockAgo(10 * kMinute);
        Panel panel;

        bool taken = false;
        for (const TypedKey& key : keys)
            taken = panel.type(key);

        QCOMPARE(taken, lastTaken);
        QCOMPARE(panel.dots(), dots);
        QCOMPARE(panel.unlocked, unlocked);
        QCOMPARE(panel.closed, closed);
        // Closing never unlocks.
        QCOMPARE(lock.lastUnlockAgo(), unlocked ? std::optional<qint64>(0) : std::optional<qint64>(10 * kMinute));
    }

    // Four clicks and a backspace leave 3 dots, and three more digits complete six for an unlock.
    // The close button counts a close and carries the tooltip "Cancel".
    void theKeypadWorksLikeTheKeyboard()
    {
        LockFixture lock;
        lock.storePasscode();
        Panel panel;
        for (const QChar key : QStringLiteral("2468"))
            panel.button(QStringLiteral("passcodeKey") + key)->click();
        panel.button(QStringLiteral("passcodeKeyBackspace"))->click();
        QCOMPARE(panel.dots(), 3);
        for (const QChar key : QStringLiteral("810"))
            panel.button(QStringLiteral("passcodeKey") + key)->click();
        QCOMPARE(panel.unlocked, 1);

        panel.button(QStringLiteral("quickSearchUnlockClose"))->click();
        QCOMPARE(panel.closed, 1);
        QCOMPARE(panel.button(QStringLiteral("quickSearchUnlockClose"))->toolTip(), QStringLiteral("Cancel"));
    }

    void theKeypadIsReachedAndNamedLikeTheLockScreens_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("English") << QStringLiteral("en");
        QTest::newRow("Arabic") << QStringLiteral("ar");
    }

    // The keys take the focus, the first of them when the panel opens, and a digit typed while one
    // of them holds it still counts.
    void theKeypadIsReachedAndNamedLikeTheLockScreens()
    {
        QFETCH(QString, locale);
        LockFixture lock;
        lock.storePasscode();
        // Both the English and Arabic rows are run.
        const CatalogueHolder holder(locale);
        Panel panel;
        QAbstractButton* first = panel.button(QStringLiteral("passcodeKey1"));
        QCOMPARE(panel.panel->focusWidget(), first);
        for (int digit = 0; digit <= 9; ++digit) {
            QAbstractButton* key = panel.button(QStringLiteral("passcodeKey") + QString::number(digit));
            QVERIFY(key->focusPolicy() & Qt::TabFocus);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(key);
            QCOMPARE(accessible->role(), QAccessible::Button);
            QCOMPARE(accessible->text(QAccessible::Name), QString::number(digit));
        }
        QAbstractButton* backspace = panel.button(QStringLiteral("passcodeKeyBackspace"));
        QVERIFY(backspace->focusPolicy() & Qt::TabFocus);
        // The backspace key's accessible name must match the translated string for the same
        // locale, so each row checks its own language.
        QCOMPARE(QAccessible::queryAccessibleInterface(backspace)->text(QAccessible::Name),
                 lookupAppLocalizations(*AppLocale::fromString(locale))->lockKeypadBackspace());

        // Keys are sent to the focused first button rather than the panel, and must still complete
        // the unlock.
        for (const char digit : {'2', '4', '6', '8', '1', '0'})
            typeKey(first, digitKey(digit));
        QCOMPARE(panel.unlocked, 1);
    }

    // Ten wrong six-digit entries each show the error and clear the dots, with no lockout. No
    // unlock time gets stored, and the next digit typed hides the error.
    void wrongPasscodesAreNotLimited()
    {
        LockFixture lock;
        lock.storePasscode();
        Panel panel;
        for (int attempt = 0; attempt < 10; ++attempt) {
            panel.typeDigits("000000");
            QCOMPARE(panel.error(), kIncorrect);
            QCOMPARE(panel.dots(), 0);
        }
        QCOMPARE(panel.unlocked, 0);
        QVERIFY(!lock.lastUnlockAgo());
        panel.typeDigits("2");
        QCOMPARE(panel.error(), QString());
        panel.typeDigits("46810");
        QCOMPARE(panel.unlocked, 1);
    }

    // Neither time passing nor the active flag alone opens a prompt; readiness is needed too. Even
    // then the prompt opens only after a delay, within a second, with the given reason, and
    // passing it unlocks the panel.
    void biometricPromptWaitsForTheWindow()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.enrolFingerprint();
        lock.biometrics.setHoldPrompts(true);
        Panel panel;

        QTest::qWait(200);
        QCOMPARE(lock.biometrics.promptCount(), 0);
        panel.windowState.active = true;
        QTest::qWait(200);
        // The window is still being brought forward and resized.
        QCOMPARE(lock.biometrics.promptCount(), 0);
        panel.windowState.complete(true);
        QCOMPARE(lock.biometrics.promptCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lock.biometrics.promptCount(), 1, 1000);
        QCOMPARE(lock.biometrics.lastReason(), QStringLiteral("Authenticate to access your vault"));

        lock.biometrics.answerPrompt(BiometricOutcome::Authenticated);
        QCOMPARE(panel.unlocked, 1);
    }

    // A window reported as not ready gets no automatic prompt, but the biometric button stays
    // visible. A second click while a prompt is open opens no other, and a failed answer neither
    // unlocks nor shows an error.
    void aWindowThatFailsToShowGetsNoPrompt()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.enrolFingerprint();
        lock.biometrics.setHoldPrompts(true);
        Panel panel;
        panel.windowState.active = true;
        panel.windowState.complete(false);

        QTest::qWait(400);
        QCOMPARE(lock.biometrics.promptCount(), 0);
        QVERIFY(!panel.button(QStringLiteral("quickSearchUnlockBiometric"))->isHidden());
        panel.button(QStringLiteral("quickSearchUnlockBiometric"))->click();
        QCOMPARE(lock.biometrics.promptCount(), 1);
        panel.button(QStringLiteral("quickSearchUnlockBiometric"))->click();
        QCOMPARE(lock.biometrics.promptCount(), 1);
        lock.biometrics.answerPrompt(BiometricOutcome::Failed);
        QCOMPARE(panel.unlocked, 0);
        QCOMPARE(panel.error(), QString());
    }

    // Bounds in milliseconds. With the active flag never set, the prompt still opens between 450
    // and 1500 ms. With the flag set but readiness never completed, it opens between 2900 and 4500
    // ms.
    void promptTimeLimits_data()
    {
        QTest::addColumn<bool>("flagSeen");
        QTest::addColumn<int>("earliest");
        QTest::addColumn<int>("latest");
        QTest::newRow("flag never set") << false << 450 << 1500;
        QTest::newRow("window never ready") << true << 2900 << 4500;
    }

    void promptTimeLimits()
    {
        QFETCH(bool, flagSeen);
        QFETCH(int, earliest);
        QFETCH(int, latest);
        LockFixture lock;
        lock.storePasscode();
        lock.enrolFingerprint();
        lock.biometrics.setHoldPrompts(true);
        // Started before the panel is built, so the measured time covers everything from the
        // panel's creation.
        QElapsedTimer elapsed;
        elapsed.start();
        Panel panel;
        panel.windowState.active = flagSeen;

        QTRY_COMPARE_WITH_TIMEOUT(lock.biometrics.promptCount(), 1, latest);
        QVERIFY2(elapsed.elapsed() >= earliest, qPrintable(QString::number(elapsed.elapsed())));
    }

    // With the setting off, a ready and active window gets no prompt and the biometric button
    // stays hidden.
    void noBiometricsWhenTheSettingIsOff()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.enrolFingerprint();
        lock.setSecurity(true, false);
        Panel panel;
        panel.windowState.active = true;
        panel.windowState.complete(true);

        QTest::qWait(300);
        QCOMPARE(lock.biometrics.promptCount(), 0);
        QVERIFY(panel.button(QStringLiteral("quickSearchUnlockBiometric"))->isHidden());
    }

    void aClosedPanelPromptsNoMore()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.enrolFingerprint();
        lock.biometrics.setHoldPrompts(true);
        Panel panel;
        panel.windowState.active = true;
        // Lets the panel see the active flag before it is destroyed; readiness then arrives for a
        // panel that no longer exists and must open no prompt.
        QCoreApplication::processEvents();
        panel.panel.reset();
        panel.windowState.complete(true);

        QTest::qWait(700);
        QCOMPARE(lock.biometrics.promptCount(), 0);
    }
};

} // namespace test_quick_search_unlock_panel

QUILLBOX_TEST_MAIN(test_quick_search_unlock_panel::TestQuickSearchUnlockPanel)
#include "test_quick_search_unlock_panel.moc"
