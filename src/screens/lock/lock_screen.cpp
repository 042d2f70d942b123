#include "screens/lock/lock_screen.h"

#include "app_localizations.h"
#include "core/crypto/secure_bytes.h"
#include "core/l10n/localizations_holder.h"
#include "core/lock/lock_service.h"
#include "screens/lock/biometric_badge.h"
#include "screens/lock/passcode_dots.h"
#include "screens/lock/passcode_keypad.h"
#include "ui/controls/text_label.h"
#include "ui/snack_bar/snack_bar.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kBadgeDiameter = 80;
constexpr int kBadgeIconSize = 40;
constexpr int kDotDiameter = 16;
constexpr int kKeyDiameter = 80;
constexpr int kKeyGap = 20;
constexpr int kColumnWidth = 320;
constexpr int kErrorSnackMilliseconds = 3000;
constexpr int kResetSnackMilliseconds = 2000;
constexpr int kResetSettleMilliseconds = 500;

} // namespace

LockScreen::LockScreen(bool setupMode, bool biometricUnlockEnabled, std::function<void()> onUnlocked, QWidget* parent)
    : QWidget(parent), m_setupMode(setupMode), m_biometricUnlockEnabled(biometricUnlockEnabled),
      m_onUnlocked(std::move(onUnlocked)), m_badge(new QLabel), m_title(new TextLabel(TextRole::Headline)),
      m_subtitle(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())), m_dots(new PasscodeDots(kDotDiameter)),
      m_errorLabel(new TextLabel(TextRole::Body, AppColors::error())),
      m_keypad(new PasscodeKeypad(kKeyDiameter, kKeyGap)), m_biometricButton(new BiometricBadge),
      m_forgotButton(new QPushButton), m_resetButton(new QPushButton), m_promptContext(new QObject(this))
{
    setObjectName(QStringLiteral("lockScreen"));
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, AppColors::surface());
    setPalette(page);

    m_badge->setObjectName(QStringLiteral("lockBadge"));
    m_badge->setFixedSize(kBadgeDiameter, kBadgeDiameter);
    m_title->setObjectName(QStringLiteral("lockTitle"));
    m_subtitle->setObjectName(QStringLiteral("lockSubtitle"));
    m_dots->setObjectName(QStringLiteral("lockDots"));
    m_errorLabel->setObjectName(QStringLiteral("lockError"));
    m_biometricButton->setObjectName(QStringLiteral("lockBiometricButton"));
    m_forgotButton->setObjectName(QStringLiteral("lockForgotPasswordButton"));
    m_resetButton->setObjectName(QStringLiteral("lockResetPasswordButton"));
    for (TextLabel* label : {m_title, m_subtitle, m_errorLabel})
        label->setAlignment(Qt::AlignHCenter);
    for (QPushButton* button : {m_forgotButton, m_resetButton}) {
        AppTheme::setButtonVariant(button, ButtonVariant::Text);
        button->setCursor(Qt::PointingHandCursor);
    }

    auto* column = new QWidget;
    column->setFixedWidth(kColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_badge, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    layout->addWidget(m_title);
    layout->addSpacing(8);
    layout->addWidget(m_subtitle);
    layout->addSpacing(32);
    layout->addWidget(m_dots, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    // The error keeps its line when hidden, so the keypad does not jump when it comes and goes.
    QSizePolicy keepSpace = m_errorLabel->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);
    m_errorLabel->setSizePolicy(keepSpace);
    layout->addWidget(m_errorLabel);
    layout->addSpacing(20);
    layout->addWidget(m_keypad, 0, Qt::AlignHCenter);
    layout->addSpacing(28);
    layout->addWidget(m_biometricButton, 0, Qt::AlignHCenter);
    layout->addWidget(m_forgotButton, 0, Qt::AlignHCenter);
    layout->addWidget(m_resetButton, 0, Qt::AlignHCenter);

    // Centred between stretches rather than by alignment: an aligned item would be asked for its
    // height at the full width, and wrapped texts would then leave too little room for the keypad.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(column);
    row->addStretch(1);
    auto* content = new QWidget;
    auto* centring = new QVBoxLayout(content);
    centring->setContentsMargins(24, 32, 24, 32);
    centring->addStretch(1);
    centring->addLayout(row);
    centring->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    connect(m_keypad, &PasscodeKeypad::digitPressed, this, &LockScreen::enterDigit);
    connect(m_keypad, &PasscodeKeypad::backspacePressed, this, &LockScreen::removeDigit);
    connect(m_biometricButton, &QAbstractButton::clicked, this, &LockScreen::startBiometricAttempt);
    connect(m_forgotButton, &QAbstractButton::clicked, this, &LockScreen::startForgotPassword);
    connect(m_resetButton, &QAbstractButton::clicked, this, &LockScreen::startOver);

    retranslate();
    refresh();
}

LockScreen::~LockScreen()
{
    delete m_promptContext;
    if (m_biometricAttemptOpen)
        LockService::cancelBiometricAuthentication();
}

void LockScreen::setSetupMode(bool setupMode)
{
    if (m_setupMode == setupMode)
        return;
    m_setupMode = setupMode;
    refresh();
}

void LockScreen::setBiometricUnlockEnabled(bool enabled)
{
    if (m_biometricUnlockEnabled == enabled)
        return;
    m_biometricUnlockEnabled = enabled;
    refresh();
}

void LockScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LockScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace && !event->isAutoRepeat()) {
        removeDigit();
        return;
    }
    if (const std::optional<char> digit = PasscodeKeypad::typedDigit(*event)) {
        enterDigit(*digit);
        return;
    }
    // Buttons outside dialogs leave Enter alone; here it presses the focused one, as Space does.
    auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focused && !event->isAutoRepeat()) {
        focused->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LockScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Whatever held the focus before the lock came is gone; the keyboard starts on the keypad.
    if (!isAncestorOf(window()->focusWidget()))
        m_keypad->digitKey(1)->setFocus(Qt::OtherFocusReason);
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    m_biometricAvailable = !m_setupMode && m_biometricUnlockEnabled && LockService::isBiometricAvailable();
    refresh();
    if (!m_setupMode && m_biometricAvailable) {
        // Once the page has been drawn, so the prompt opens over the lock rather than over nothing.
        QTimer::singleShot(0, this, &LockScreen::startBiometricAttempt);
    }
}

void LockScreen::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_biometricButton->setText(texts.lockUseBiometric());
    m_forgotButton->setText(texts.lockForgotPassword());
    m_resetButton->setText(texts.lockResetPassword());
    refresh();
}

void LockScreen::refresh()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    const bool confirming = m_setupMode && m_confirming;
    if (!m_setupMode) {
        m_title->setText(texts.lockUnlockTitle());
        m_subtitle->setText(texts.lockUnlockSubtitle());
    } else if (confirming) {
        m_title->setText(texts.lockConfirmPasswordTitle());
        m_subtitle->setText(texts.lockConfirmPasswordSubtitle());
    } else {
        m_title->setText(texts.lockSetupTitle());
        m_subtitle->setText(texts.lockSetupSubtitle());
    }
    const AppIcon icon = m_setupMode ? AppIcon::Lock : AppIcon::LockFilled;
    m_badge->setPixmap(AppIcons::badgePixmap(
        {icon, kBadgeDiameter, kBadgeIconSize, AppColors::primaryContainer(), AppColors::primary()},
        devicePixelRatioF()));
    m_dots->setFilledCount(confirming ? m_confirm.size() : m_entered.size());

    switch (m_error) {
    case Error::None:
        m_errorLabel->clear();
        break;
    case Error::IncorrectPassword:
        m_errorLabel->setText(texts.lockIncorrectPassword());
        break;
    case Error::PasswordsDoNotMatch:
        m_errorLabel->setText(texts.lockPasswordsDoNotMatch());
        break;
    case Error::SetupFailed:
        m_errorLabel->setText(texts.lockSetupFailed());
        break;
    }
    m_errorLabel->setVisible(m_error != Error::None);

    m_biometricButton->setVisible(!m_setupMode && m_biometricAvailable);
    m_forgotButton->setVisible(!m_setupMode && m_failedAttempts >= kAttemptsBeforeForgotPassword);
    m_resetButton->setVisible(confirming);
}

void LockScreen::showError(Error error)
{
    m_error = error;
    refresh();
}

void LockScreen::enterDigit(char digit)
{
    m_error = Error::None;
    if (m_setupMode && m_confirming) {
        if (m_confirm.append(digit) && m_confirm.isFull()) {
            refresh();
            checkConfirmation();
            return;
        }
    } else if (m_entered.append(digit) && m_entered.isFull()) {
        if (m_setupMode) {
            m_confirming = true;
        } else {
            refresh();
            verify();
            return;
        }
    }
    refresh();
}

void LockScreen::removeDigit()
{
    if (m_setupMode && m_confirming) {
        if (!m_confirm.isEmpty())
            m_confirm.removeLast();
    } else {
        m_entered.removeLast();
    }
    refresh();
}

void LockScreen::verify()
{
    if (LockService::verifyPassword(m_entered.digits())) {
        m_failedAttempts = 0;
        m_entered.clear();
        m_onUnlocked();
        return;
    }
    ++m_failedAttempts;
    m_dots->shake();
    m_entered.clear();
    showError(Error::IncorrectPassword);
}

void LockScreen::checkConfirmation()
{
    if (!SecureBytes::equals(m_entered.digits(), m_confirm.digits())) {
        m_dots->shake();
        m_confirm.clear();
        showError(Error::PasswordsDoNotMatch);
        return;
    }
    if (!LockService::setLockPassword(m_entered.digits())) {
        showError(Error::SetupFailed);
        return;
    }
    m_entered.clear();
    m_confirm.clear();
    m_onUnlocked();
}

void LockScreen::startOver()
{
    m_entered.clear();
    m_confirm.clear();
    m_confirming = false;
    m_error = Error::None;
    refresh();
}

void LockScreen::startBiometricAttempt()
{
    if (m_setupMode || !m_biometricUnlockEnabled || !m_biometricAvailable || m_biometricAttemptOpen)
        return;
    m_biometricAttemptOpen = true;
    LockService::authenticateWithBiometrics(LocalizationsHolder::of(this).lockBiometricReason(),
                                            AsyncReply<bool>(m_promptContext, [this](bool passed) {
                                                m_biometricAttemptOpen = false;
                                                if (passed)
                                                    m_onUnlocked();
                                            }));
}

void LockScreen::startForgotPassword()
{
    if (m_biometricAttemptOpen)
        return;
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    if (m_setupMode || !LockService::isBiometricAvailable()) {
        SnackBar::show(this, texts.lockForgotPasswordNoBiometric(), SnackBarKind::Error, kErrorSnackMilliseconds);
        return;
    }
    m_biometricAttemptOpen = true;
    LockService::authenticateWithBiometrics(
        texts.lockForgotPasswordBiometricMessage(), AsyncReply<bool>(m_promptContext, [this](bool passed) {
            m_biometricAttemptOpen = false;
            if (passed) {
                resetPassword();
                return;
            }
            SnackBar::show(this, LocalizationsHolder::of(this).lockForgotPasswordBiometricFailed(), SnackBarKind::Error,
                           kErrorSnackMilliseconds);
        }));
}

void LockScreen::resetPassword()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    if (!LockService::clearLockPassword()) {
        SnackBar::show(this, texts.lockForgotPasswordResetFailed(), SnackBarKind::Error, kErrorSnackMilliseconds);
        return;
    }
    SnackBar::show(this, texts.lockForgotPasswordResetSuccess(), SnackBarKind::Success, kResetSnackMilliseconds);
    m_entered.clear();
    m_error = Error::None;
    refresh();
    QTimer::singleShot(kResetSettleMilliseconds, this, [this] { m_onUnlocked(); });
}
