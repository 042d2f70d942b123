#pragma once

#include "core/lock/passcode_entry.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class IconButton;
class PasscodeDots;
class PasscodeKeypad;
class QPushButton;
class QTimer;
class QuickSearchWindowState;
class TextLabel;

// The passcode keypad of the quick-search window: a compact twin of the lock screen's unlock mode
// that also takes the digits from the keyboard, closes on Escape, and holds its biometric prompt
// back until the window has been brought forward. A correct passcode or a passed biometric check
// calls the unlocked action; Escape and the close button call the close action. Attempts are not
// limited and there is no reset of a forgotten passcode here.
class QuickSearchUnlockPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFlagPollMilliseconds = 50;
    static constexpr int kFlagWaitMilliseconds = 500;
    static constexpr int kReadyWaitMilliseconds = 3000;
    static constexpr int kSettleMilliseconds = 100;

    // `windowState` may be null: the prompt then waits only for the flag's time limit.
    QuickSearchUnlockPanel(QuickSearchWindowState* windowState, std::function<void()> onClose,
                           std::function<void()> onUnlocked, QWidget* parent = nullptr);
    ~QuickSearchUnlockPanel() override;

    bool isBiometricAvailable() const { return m_biometricAvailable; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void refresh();
    void prepareBiometrics();
    void waitForWindowFlag();
    void waitForWindowReady();
    void startBiometricAttempt();
    void enterDigit(char digit);
    void removeDigit();
    void verify();

    QuickSearchWindowState* m_windowState;
    std::function<void()> m_onClose;
    std::function<void()> m_onUnlocked;

    PasscodeEntry m_entered;
    bool m_biometricUnlockEnabled = false;
    bool m_biometricAvailable = false;
    bool m_biometricAttemptOpen = false;
    bool m_errorShown = false;
    bool m_shownBefore = false;
    int m_flagPolls = 0;

    TextLabel* m_title;
    IconButton* m_closeButton;
    TextLabel* m_subtitle;
    PasscodeDots* m_dots;
    TextLabel* m_errorLabel;
    PasscodeKeypad* m_keypad;
    QPushButton* m_biometricButton;
    // The context of every wait of the automatic prompt and of biometric answers; it goes first
    // when the panel closes, so no answer reaches a panel that is being taken down.
    QObject* m_waitContext;
};
