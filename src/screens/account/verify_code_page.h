#pragma once

#include "core/account/base_response.h"
#include "core/account/user_login_result.h"

#include <QWidget>

class BusyButton;
class CodeCountdown;
class QLineEdit;
class QPushButton;
class Spinner;
class TextLabel;

// Completes an e-mail login with a code sent to the address: asks for a code as soon as it opens,
// takes up to six characters and logs in with them. Kept through a lock like the login page, it
// holds an answer that comes while it is set aside until it is back.
class VerifyCodePage : public QWidget
{
    Q_OBJECT

public:
    // `email` is the address as the login page trimmed it.
    explicit VerifyCodePage(const QString& email, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void updateControls();
    void sendVerificationCode();
    void codeSent(const BaseResponse<bool>& response);
    void handleVerify();
    void codeAnswered(const BaseResponse<UserLoginResult>& response);

    QString m_email;
    QLineEdit* m_codeController;
    TextLabel* m_title;
    TextLabel* m_subtitle;
    TextLabel* m_codeLabel;
    BusyButton* m_verifyButton;
    TextLabel* m_notReceived;
    QPushButton* m_resendButton;
    Spinner* m_resendSpinner;
    CodeCountdown* m_countdown;
    bool m_isVerifying = false;
    bool m_isSending = false;
};
