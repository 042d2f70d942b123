/*
 * Drives the card that switches between logging in and registering. In login mode the primary
 * button only calls the page's onLogin. In registration mode it checks the fields in a fixed
 * order, requires a code already sent by sendVerificationCode, and then calls
 * AccountService::registerUser. Each request sets a busy flag that updateControls shows on the
 * primary button; the flag is cleared as soon as the reply arrives, while the message about the
 * reply is held back through Navigator::whenInPlace. m_codeSent is set by the first successful
 * send and is never cleared, and the countdown blocks new sends while it runs.
 */
#include "screens/account/welcome_card.h"

#include "app_localizations.h"
#include "core/account/account_service.h"
#include "core/l10n/localizations_holder.h"
#include "core/text/text_trim.h"
#include "screens/account/code_countdown.h"
#include "screens/account/email_field.h"
#include "screens/account/password_field.h"
#include "ui/clipboard/secret_line_edit.h"
#include "ui/controls/busy_button.h"
#include "ui/controls/form_submit.h"
#include "ui/navigation/navigator.h"
#include "ui/snack_bar/snack_bar.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString trimmed(const QLineEdit* edit)
{
    return TextTrim::trimmed(edit->text()).toString();
}

// Lets a member initializer build and name an edit in a single expression.
template <typename Edit = QLineEdit> Edit* newEdit(const QString& objectName)
{
    auto* edit = new Edit;
    edit->setObjectName(objectName);
    return edit;
}

} // namespace

// Each field wrapper takes the controller built just before it, so the controllers must stay
// declared ahead of the fields in the class.
WelcomeCard::WelcomeCard(QLineEdit* emailController, SecretLineEdit* passwordController, std::function<void()> onLogin,
                         std::function<void()> onRegister, bool isLogin, QWidget* parent)
    : Card(parent), m_emailController(emailController), m_passwordController(passwordController),
      m_onLogin(std::move(onLogin)), m_onRegister(std::move(onRegister)), m_isLogin(isLogin),
      m_confirmationController(newEdit<SecretLineEdit>(QStringLiteral("confirmPasswordInput"))),
      m_codeController(newEdit(QStringLiteral("registrationCodeInput"))),
      m_confirmationField(new PasswordField(m_confirmationController, &AppLocalizations::confirmPasswordLabel)),
      m_codeField(new LabelledField(m_codeController)), m_sendCodeButton(new QPushButton),
      m_primaryButton(new BusyButton), m_countdown(new CodeCountdown(this))
{
    setObjectName(QStringLiteral("welcomeCard"));
    QVBoxLayout* layout = contentLayout();
    layout->setSpacing(16);
    layout->addWidget(new EmailField(m_emailController));
    layout->addWidget(new PasswordField(m_passwordController, &AppLocalizations::passwordLabel));
    // The confirmation, code and send widgets are always added; updateControls hides them in login
    // mode.
    layout->addWidget(m_confirmationField);
    layout->addWidget(m_codeField);
    m_sendCodeButton->setObjectName(QStringLiteral("sendVerificationCodeButton"));
    m_sendCodeButton->setMinimumHeight(44);
    layout->addWidget(m_sendCodeButton);
    m_primaryButton->setObjectName(QStringLiteral("welcomePrimaryButton"));
    m_primaryButton->setMinimumHeight(48);
    AppTheme::setButtonVariant(m_primaryButton, ButtonVariant::Filled);
    layout->addWidget(m_primaryButton);
    layout->addStretch(1);

    connect(m_sendCodeButton, &QPushButton::clicked, this, &WelcomeCard::sendVerificationCode);
    connect(m_primaryButton, &QPushButton::clicked, this, &WelcomeCard::handlePrimaryAction);
    connect(m_countdown, &CodeCountdown::changed, this, &WelcomeCard::updateControls);
    // The password closes the login form, the confirmation and the verification code the
    // registration form. Enter in the e-mail goes on to the password, unless a login has both.
    FormSubmit::runOnEnter(m_emailController, [this] {
        // Only the e-mail is trimmed; the password is checked as typed, so a password of a single
        // space still counts as filled in.
        if (m_isLogin && !trimmed(m_emailController).isEmpty() && !m_passwordController->text().isEmpty())
            m_primaryButton->click();
        else
            m_passwordController->setFocus(Qt::TabFocusReason);
    });
    FormSubmit::runOnEnter(m_passwordController, [this] {
        // In registration mode, Enter in the password field does nothing.
        if (m_isLogin)
            m_primaryButton->click();
    });
    FormSubmit::pressOnEnter(m_confirmationController, m_primaryButton);
    FormSubmit::pressOnEnter(m_codeController, m_primaryButton);
    // The card starts with the narrow padding of 24 until the page reports the window width.
    setWide(false);
    retranslate();
}

void WelcomeCard::setLogin(bool isLogin)
{
    // Switching mode keeps everything already typed and any running countdown; only the texts and
    // which widgets are visible change.
    m_isLogin = isLogin;
    retranslate();
}

void WelcomeCard::setWide(bool wide)
{
    setPadding(wide ? 28 : 24);
}

void WelcomeCard::retranslate()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    setTitle(m_isLogin ? messages.welcomeBack() : messages.createAccount());
    setSubtitle(m_isLogin ? messages.loginSubtitle() : messages.registerSubtitle());
    m_codeField->setLabel(messages.verificationCodeLabel());
    m_primaryButton->setLabel(m_isLogin ? messages.signIn() : messages.signUp());
    updateControls();
}

void WelcomeCard::updateControls()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    m_confirmationField->setVisible(!m_isLogin);
    m_codeField->setVisible(!m_isLogin);
    m_sendCodeButton->setVisible(!m_isLogin);
    // The button stays enabled while a send is in flight; the m_isSending check in
    // sendVerificationCode drops any extra presses.
    m_sendCodeButton->setEnabled(!m_countdown->isRunning());
    m_sendCodeButton->setText(m_countdown->isRunning() ? messages.resendCodeWithTimer(m_countdown->secondsLeft())
                                                       : messages.sendVerificationCode());
    // The primary button shows busy during a code send as well as during a registration.
    m_primaryButton->setBusy(m_isRegistering || m_isSending);
}

void WelcomeCard::handlePrimaryAction()
{
    // A login is handed to the page without any check here.
    if (m_isLogin) {
        m_onLogin();
        return;
    }
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    const QString email = trimmed(m_emailController);
    const QString password = m_passwordController->text();
    const QString confirmation = m_confirmationController->text();
    const QString code = trimmed(m_codeController);
    // The checks stop at the first failure: an empty e-mail is reported even when the passwords
    // also differ.
    if (email.isEmpty())
        return showMessage(messages.loginEnterEmail(), true);
    if (password.isEmpty())
        return showMessage(messages.loginEnterPassword(), true);
    // Both passwords are compared untrimmed, so "abc" and "abc " do not match.
    if (password != confirmation)
        return showMessage(messages.passwordsDoNotMatch(), true);
    // Checked before the code, so a code typed without ever sending one still gets the "send
    // first" message.
    if (!m_codeSent)
        return showMessage(messages.sendVerificationFirst(), true);
    if (code.isEmpty())
        return showMessage(messages.enterVerificationCode(), true);
    // Checked after validation, so a press during a registration can still show a validation
    // message but never sends a second request.
    if (m_isRegistering)
        return;
    m_isRegistering = true;
    updateControls();
    AccountService::registerUser(
        email, password, confirmation, code, AccountService::Reply<bool>(this, [this](BaseResponse<bool> response) {
            // The busy flag is cleared as soon as the reply arrives; only the message waits for
            // the page to be back in place.
            m_isRegistering = false;
            updateControls();
            // An answer that comes under the lock is told once the page is back.
            Navigator::whenInPlace(this, [this, response = std::move(response)] { registrationAnswered(response); });
        }));
}

void WelcomeCard::registrationAnswered(const BaseResponse<bool>& response)
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    // Only status 200 with data equal to true is a success; anything else shows the server message
    // or a generic failure.
    if (response.status == 200 && response.data == true) {
        showMessage(texts.registrationSuccess());
        // The page wipes the password it shares with the login form; the confirmation is the
        // card's own.
        m_confirmationController->wipe();
        m_onRegister();
    } else {
        showMessage(response.message.isEmpty() ? texts.registrationFailedGeneric() : response.message, true);
    }
}

void WelcomeCard::sendVerificationCode()
{
    if (m_isSending || m_countdown->isRunning())
        return;
    const QString email = trimmed(m_emailController);
    if (email.isEmpty())
        return showMessage(LocalizationsHolder::of(this).loginEnterEmail(), true);
    m_isSending = true;
    updateControls();
    AccountService::sendRegisterVerifyCode(
        email, AccountService::Reply<bool>(this, [this](BaseResponse<bool> response) {
            m_isSending = false;
            // Computed here so that the deferred lambda captures only the result and the message,
            // not the whole reply.
            const bool sent = response.status == 200 && response.data == true;
            if (sent) {
                // Stays true for the card's life, so later registrations never need another send.
                m_codeSent = true;
                m_countdown->start();
            }
            updateControls();
            // An answer that comes under the lock is told once the page is back.
            Navigator::whenInPlace(this, [this, sent, message = std::move(response.message)] {
                const AppLocalizations& texts = LocalizationsHolder::of(this);
                if (sent)
                    showMessage(texts.verificationCodeSent());
                else
                    showMessage(message.isEmpty() ? texts.verificationCodeSendFailed() : message, true);
            });
        }));
}

void WelcomeCard::showMessage(const QString& text, bool isError)
{
    // Every message goes through the snack bar, and isError picks its kind.
    SnackBar::show(this, text, isError ? SnackBarKind::Error : SnackBarKind::Success);
}

void WelcomeCard::changeEvent(QEvent* event)
{
    // The texts are rebuilt before the event is passed on to the base class.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Card::changeEvent(event);
}
