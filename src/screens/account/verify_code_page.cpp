/*
 * Builds the page that finishes an e-mail login with a code: a card with the address, a code
 * field, a verify button and a resend row, set in a scroll area whose column is capped on wide
 * windows. sendVerificationCode and handleVerify each set a busy flag, call updateControls and
 * then call AccountService. The reply is passed through Navigator::whenInPlace to codeSent or
 * codeAnswered, which clear the flag and report through a snack bar. On success, codeSent starts
 * the countdown, and codeAnswered stores the login and opens the app. updateControls works out the
 * button and spinner states from the two flags and the countdown, so every change to them is
 * followed by a call to it.
 */
#include "screens/account/verify_code_page.h"

#include "app_localizations.h"
#include "core/account/account_service.h"
#include "core/account/account_sign_in.h"
#include "core/l10n/localizations_holder.h"
#include "core/logging/log_categories.h"
#include "core/text/text_trim.h"
#include "screens/account/account_routes.h"
#include "screens/account/code_countdown.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/busy_button.h"
#include "ui/controls/card.h"
#include "ui/controls/focus_scroll.h"
#include "ui/controls/form_submit.h"
#include "ui/controls/spinner.h"
#include "ui/controls/text_label.h"
#include "ui/layout/breakpoint.h"
#include "ui/layout/centred_column.h"
#include "ui/navigation/app_header.h"
#include "ui/navigation/navigator.h"
#include "ui/snack_bar/snack_bar.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/widget_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace {

// Used both as the field's maximum length and as the counter's total, so the counter reads from
// 0/6 up to 6/6 and the field never holds a seventh character.
constexpr int kCodeLength = 6;
// Applied only while the breakpoint reports a wide window; narrow windows get QWIDGETSIZE_MAX,
// which means no cap.
constexpr int kCodeWideMaxWidth = 480;
constexpr int kCodeSideShare = 1;

} // namespace

VerifyCodePage::VerifyCodePage(const QString& email, QWidget* parent)
    : QWidget(parent), m_email(email), m_codeController(new QLineEdit),
      m_title(new TextLabel(TextRole::Headline, AppColors::onSurface())),
      m_subtitle(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())),
      m_codeLabel(new TextLabel(TextRole::Label, AppColors::onSurface())), m_verifyButton(new BusyButton),
      m_notReceived(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())), m_resendButton(new QPushButton),
      m_resendSpinner(new Spinner(nullptr, 18)), m_countdown(new CodeCountdown(this))
{
    setObjectName(QStringLiteral("verifyCodePage"));
    Navigator::setKeptThroughLock(this);
    // Without auto-fill the palette's Window colour would not be painted behind the page.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, AppColors::pageBackground());
    setPalette(background);

    auto* card = new Card;
    card->setPadding(24);
    QVBoxLayout* cardLayout = card->contentLayout();
    cardLayout->setSpacing(12);
    m_title->setObjectName(QStringLiteral("verifyEmailTitle"));
    cardLayout->addWidget(m_title);
    cardLayout->addWidget(m_subtitle);
    auto* address = new TextLabel(email, TextRole::BodyStrong, AppColors::primary());
    address->setObjectName(QStringLiteral("verifyEmailAddress"));
    cardLayout->addWidget(address);
    cardLayout->addSpacing(8);
    cardLayout->addWidget(m_codeLabel);
    m_codeController->setObjectName(QStringLiteral("verifyCodeInput"));
    m_codeController->setMaxLength(kCodeLength);
    m_codeController->setAlignment(Qt::AlignCenter);
    // This is only a hint to input methods; no validator is set, so the field itself accepts any
    // character.
    m_codeController->setInputMethodHints(Qt::ImhDigitsOnly);
    QFont codeFont = m_codeController->font();
    codeFont.setPixelSize(24);
    codeFont.setBold(true);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    m_codeController->setFont(codeFont);
    WidgetStyles::setFilledField(m_codeController, WidgetStyles::FilledField::Code);
    // Makes the label's mnemonic move focus to the code field.
    m_codeLabel->setBuddy(m_codeController);
    cardLayout->addWidget(m_codeController);
    auto* counter = new TextLabel(TextRole::Caption, AppColors::onSurfaceVariant());
    counter->setObjectName(QStringLiteral("verifyCodeCounter"));
    counter->setAlignment(Qt::AlignTrailing);
    cardLayout->addWidget(counter);
    // Counts the raw, untrimmed text, so leading or trailing spaces count: " 12" shows 3/6.
    connect(m_codeController, &QLineEdit::textChanged, counter, [counter](const QString& text) {
        counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kCodeLength));
    });
    // Set by hand because textChanged does not fire for the empty starting text.
    counter->setText(QStringLiteral("0/%1").arg(kCodeLength));
    m_verifyButton->setObjectName(QStringLiteral("verifyButton"));
    m_verifyButton->setMinimumHeight(48);
    AppTheme::setButtonVariant(m_verifyButton, ButtonVariant::Filled);
    cardLayout->addWidget(m_verifyButton);

    auto* resendRow = new QHBoxLayout;
    resendRow->addStretch(1);
    resendRow->addWidget(m_notReceived);
    m_resendButton->setObjectName(QStringLiteral("resendCodeButton"));
    AppTheme::setButtonVariant(m_resendButton, ButtonVariant::Text);
    resendRow->addWidget(m_resendButton);
    resendRow->addWidget(m_resendSpinner);
    resendRow->addStretch(1);
    cardLayout->addLayout(resendRow);

    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(16, 0, 16, 24);
    columnLayout->setSpacing(24);
    columnLayout->addWidget(new AppHeader);
    columnLayout->addWidget(card);
    columnLayout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidget(new CentredColumn(column, kCodeSideShare));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Leaves the viewport unpainted so the page's own background shows through the scroll area.
    scroll->viewport()->setAutoFillBackground(false);
    FocusScroll::keepFocusVisible(scroll);
    AccessibleControl::markRegion(scroll, &AppLocalizations::verifyEmailTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    auto* breakpoint = new Breakpoint(this);
    const auto applyWidth = [column](bool wide) {
        column->setMaximumWidth(wide ? kCodeWideMaxWidth : QWIDGETSIZE_MAX);
    };
    connect(breakpoint, &Breakpoint::wideChanged, this, applyWidth);
    // Called once now so the column has the right cap before any wideChanged arrives.
    applyWidth(breakpoint->isWide());

    connect(m_verifyButton, &QPushButton::clicked, this, &VerifyCodePage::handleVerify);
    // Enter in the code field presses the verify button, so both routes go through handleVerify
    // and its guard.
    FormSubmit::pressOnEnter(m_codeController, m_verifyButton);
    connect(m_resendButton, &QPushButton::clicked, this, &VerifyCodePage::sendVerificationCode);
    // Each countdown change rebuilds the resend text, so its seconds stay current.
    connect(m_countdown, &CodeCountdown::changed, this, &VerifyCodePage::updateControls);
    retranslate();
    // The first code is requested as soon as the page is built, not when it is first shown.
    sendVerificationCode();
}

void VerifyCodePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The login page that held the focus is gone; the one thing to type here is the code.
    if (!isAncestorOf(window()->focusWidget()))
        m_codeController->setFocus(Qt::OtherFocusReason);
}

void VerifyCodePage::retranslate()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    m_title->setText(messages.verifyEmailTitle());
    m_subtitle->setText(messages.verifyEmailSubtitle());
    m_codeLabel->setText(messages.verificationCodeLabel());
    m_codeController->setPlaceholderText(messages.verificationCodeHint());
    m_verifyButton->setLabel(messages.verifyButton());
    m_notReceived->setText(messages.didNotReceiveCode());
    // The resend text also depends on the language and the countdown, so it is rebuilt through
    // updateControls.
    updateControls();
}

void VerifyCodePage::updateControls()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    m_verifyButton->setBusy(m_isVerifying);
    // Resend can be pressed only when no countdown is running and no request is in flight; while
    // sending, the button is also hidden and the spinner takes its place.
    m_resendButton->setEnabled(!m_countdown->isRunning() && !m_isSending);
    m_resendButton->setVisible(!m_isSending);
    m_resendSpinner->setVisible(m_isSending);
    m_resendButton->setText(m_countdown->isRunning() ? messages.resendCodeCountdown(m_countdown->secondsLeft())
                                                     : messages.resendCode());
}

void VerifyCodePage::sendVerificationCode()
{
    // The constructor calls this without any button press, so the guard, not the disabled button,
    // is what stops a second request.
    if (m_isSending || m_countdown->isRunning())
        return;
    m_isSending = true;
    updateControls();
    // m_isSending stays true until the deferred codeSent runs, so a reply that waits under the
    // lock keeps the spinner showing and blocks another request until then.
    AccountService::sendVerifyCode(m_email, AccountService::Reply<bool>(this, [this](BaseResponse<bool> response) {
                                       Navigator::whenInPlace(this, [this, response] { codeSent(response); });
                                   }));
}

void VerifyCodePage::codeSent(const BaseResponse<bool>& response)
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_isSending = false;
    // Only status 200 with data equal to true counts as sent; a 200 with any other data is
    // reported as a failure.
    if (response.status == 200 && response.data == true) {
        SnackBar::show(this, texts.verificationCodeSent(), SnackBarKind::Success);
        // The countdown starts only after a success, so a failed send can be retried at once.
        m_countdown->start();
    } else {
        // The server's message is preferred, and the local text is used only when that message is
        // empty.
        SnackBar::show(this, response.message.isEmpty() ? texts.verificationCodeSendFailed() : response.message,
                       SnackBarKind::Error);
    }
    updateControls();
}

void VerifyCodePage::handleVerify()
{
    // Drops any press while a login is in flight, including one made by Enter.
    if (m_isVerifying)
        return;
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    // Surrounding whitespace is dropped, so a field holding only spaces counts as empty and sends
    // nothing.
    const QString code = TextTrim::trimmed(m_codeController->text()).toString();
    if (code.isEmpty())
        return SnackBar::show(this, messages.enterVerificationCode(), SnackBarKind::Error);
    m_isVerifying = true;
    updateControls();
    // The login goes out with the address and the code; its reply is deferred in the same way as
    // the send's.
    AccountService::login(m_email, std::nullopt, code,
                          AccountService::Reply<UserLoginResult>(this, [this](BaseResponse<UserLoginResult> response) {
                              Navigator::whenInPlace(
                                  this, [this, response = std::move(response)] { codeAnswered(response); });
                          }));
}

void VerifyCodePage::codeAnswered(const BaseResponse<UserLoginResult>& response)
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    // The busy state is cleared before any check, so the verify button is usable again after every
    // outcome, including a failed save.
    m_isVerifying = false;
    updateControls();
    // A session key is what the code is for: an answer without one opens no session.
    if (response.status != 200 || !response.data || response.data->sessionKey.isEmpty()) {
        return SnackBar::show(this, response.message.isEmpty() ? texts.invalidVerificationCode() : response.message,
                              SnackBarKind::Error);
    }
    // Storing the login can throw; the failure is logged and shown, and the page stays open so the
    // code can be tried again.
    try {
        AccountSignIn::storeEmailLogin(*response.data, m_email);
    } catch (const std::exception& error) {
        qCInfo(lcAccount).noquote() << QStringLiteral("Error saving account data: ") + QString::fromUtf8(error.what());
        return SnackBar::show(this, texts.accountSaveFailed(), SnackBarKind::Error);
    }
    qCInfo(lcAccount).noquote() << QStringLiteral("Login successful with verify code: ") + response.data->userId;
    // The app opens only after the login has been stored.
    AccountRoutes::showApp(this);
}

void VerifyCodePage::changeEvent(QEvent* event)
{
    // The texts are rebuilt before the event is passed on to the base class.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
