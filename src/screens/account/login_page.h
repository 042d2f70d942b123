#pragma once

#include "core/account/account.h"
#include "core/account/base_response.h"
#include "core/account/login_platform.h"
#include "core/account/user_login_result.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppHeader;
class AuthTabBar;
class Breakpoint;
class Card;
class DividerText;
class QBoxLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SecretLineEdit;
class SocialLoginButton;
class TextLabel;
class WelcomeCard;
struct SignInResult;

// The account editions' login page: e-mail login and registration, Google and Apple sign-in, and
// "Continue as Guest". It is pushed over the tabs, under the lock, or is the only route after a
// logout; every way out but the e-mail code puts the app's whole home tree back. It holds nothing
// of the vault, so a lock keeps it, with its password fields wiped, for after the unlock; an answer
// that comes meanwhile waits for it. A Google sign-in that waits shows it on its button, and a
// press there or leaving the page ends it.
class LoginPage : public QWidget
{
    Q_OBJECT

public:
    explicit LoginPage(QWidget* parent = nullptr);
    ~LoginPage() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildSocialCard();
    void relayout(bool wide);
    void retranslate();
    void selectTab(int index);

    void handleLogin();
    void loginAnswered(const BaseResponse<UserLoginResult>& response, const QString& email);
    void handleRegister();
    void handleContinueAsGuest();
    void handleGoogleLogin();
    void handleAppleLogin();
    void validateProviderLogin(const SignInResult& result, const QString& code, LoginPlatform platform);
    void completeProviderLogin(const std::optional<BaseResponse<Account>>& response, const QString& userName,
                               LoginPlatform platform);
    void endProviderFlow(LoginPlatform platform);
    void whenInPlace(std::function<void()> action);

    Breakpoint* m_breakpoint;
    QLineEdit* m_emailController;
    SecretLineEdit* m_passwordController;
    int m_selectedTab = 0;
    // The running Google sign-in's own object: its answers go with it when it ends.
    QPointer<QObject> m_googleFlow;
    bool m_appleFlowRunning = false;

    QScrollArea* m_scroll;
    QWidget* m_column;
    QVBoxLayout* m_columnLayout;
    AppHeader* m_appHeader;
    QWidget* m_brandRow;
    TextLabel* m_brandTitle;
    TextLabel* m_tagline;
    QBoxLayout* m_panes;
    QWidget* m_formPane;
    AuthTabBar* m_tabBar;
    WelcomeCard* m_welcomeCard;
    Card* m_socialCard;
    SocialLoginButton* m_googleButton;
    DividerText* m_divider;
    QPushButton* m_guestButton;
};
