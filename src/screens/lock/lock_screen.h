#pragma once

#include "core/lock/passcode_entry.h"

#include <QWidget>
#include <functional>

class BiometricBadge;
class PasscodeDots;
class PasscodeKeypad;
class QLabel;
class QPushButton;
class TextLabel;

// The full-window page that sets up the 6-digit passcode (setup mode: the passcode, then the same
// again to confirm) or asks for it (unlock mode), with biometric unlock and, after five wrong
// passcodes, a reset of a forgotten passcode that needs a passed biometric check. It reports every
// success through the unlocked action and leaves it to the lock wrapper to decide what comes next.
class LockScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kAttemptsBeforeForgotPassword = 5;

    LockScreen(bool setupMode, bool biometricUnlockEnabled, std::function<void()> onUnlocked,
               QWidget* parent = nullptr);
    ~LockScreen() override;

    // The wrapper's mode; entered digits, the failure count and the biometric availability stay.
    void setSetupMode(bool setupMode);
    bool isSetupMode() const { return m_setupMode; }
    void setBiometricUnlockEnabled(bool enabled);

    bool isConfirming() const { return m_confirming; }
    int failedAttempts() const { return m_failedAttempts; }
    bool isBiometricAvailable() const { return m_biometricAvailable; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Error { None, IncorrectPassword, PasswordsDoNotMatch, SetupFailed };

    void retranslate();
    void refresh();
    void showError(Error error);

    void enterDigit(char digit);
    void removeDigit();
    void verify();
    void checkConfirmation();
    void startOver();
    void startBiometricAttempt();
    void startForgotPassword();
    void resetPassword();

    bool m_setupMode;
    bool m_biometricUnlockEnabled;
    std::function<void()> m_onUnlocked;

    PasscodeEntry m_entered;
    PasscodeEntry m_confirm;
    bool m_confirming = false;
    bool m_biometricAvailable = false;
    bool m_biometricAttemptOpen = false;
    bool m_shownBefore = false;
    Error m_error = Error::None;
    int m_failedAttempts = 0;

    QLabel* m_badge;
    TextLabel* m_title;
    TextLabel* m_subtitle;
    PasscodeDots* m_dots;
    TextLabel* m_errorLabel;
    PasscodeKeypad* m_keypad;
    BiometricBadge* m_biometricButton;
    QPushButton* m_forgotButton;
    QPushButton* m_resetButton;
    // The context of biometric answers, gone before the screen cancels a prompt it leaves open.
    QObject* m_promptContext;
};
