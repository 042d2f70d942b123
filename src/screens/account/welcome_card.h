#pragma once

#include "core/account/base_response.h"
#include "ui/controls/card.h"

#include <functional>

class BusyButton;
class CodeCountdown;
class EmailField;
class LabelledField;
class PasswordField;
class QLineEdit;
class QPushButton;
class SecretLineEdit;

// The login and registration form of the login page. The e-mail and password fields are the
// page's; the confirmation, the registration code, its countdown and the busy flags are the
// card's and outlive a change of tab. A login is handed to the page; a registration is done here,
// and its answer told once the page is in place.
class WelcomeCard : public Card
{
    Q_OBJECT

public:
    WelcomeCard(QLineEdit* emailController, SecretLineEdit* passwordController, std::function<void()> onLogin,
                std::function<void()> onRegister, bool isLogin, QWidget* parent = nullptr);

    void setLogin(bool isLogin);
    // Inner margin: 28 on wide windows, 24 on narrow ones.
    void setWide(bool wide);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void updateControls();
    void handlePrimaryAction();
    void registrationAnswered(const BaseResponse<bool>& response);
    void sendVerificationCode();
    void showMessage(const QString& text, bool isError = false);

    QLineEdit* m_emailController;
    SecretLineEdit* m_passwordController;
    std::function<void()> m_onLogin;
    std::function<void()> m_onRegister;
    bool m_isLogin;

    SecretLineEdit* m_confirmationController;
    QLineEdit* m_codeController;
    PasswordField* m_confirmationField;
    LabelledField* m_codeField;
    QPushButton* m_sendCodeButton;
    BusyButton* m_primaryButton;
    CodeCountdown* m_countdown;
    bool m_isSending = false;
    bool m_isRegistering = false;
    bool m_codeSent = false;
};
