/*
 * Takes a passcode to unlock or, in setup mode, asks for a new one twice before storing it. Digits
 * from the keypad or the keyboard go through enterDigit into m_entered or, while confirming,
 * m_confirm; a full buffer leads to verify or checkConfirmation, which ask LockService and then
 * either call m_onUnlocked or record an error. refresh sets every text and visibility from the
 * state fields and ends in fitToHeight, which scales the badges, gaps and keypad to the window
 * height. Biometric prompts go through LockService with replies bound to m_promptContext, and
 * m_biometricAttemptOpen keeps a second prompt from starting while one is open.
 */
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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <numeric>

namespace {

// Sizes at full scale; showBadge multiplies the badge and its icon by m_scale.
constexpr int kBadgeDiameter = 80;
constexpr int kBadgeIconSize = 40;
constexpr int kDotDiameter = 16;
constexpr int kKeyDiameter = 80;
constexpr int kKeyGap = 20;
constexpr int kColumnWidth = 320;
// How long each snack bar stays: error snacks and the reset success snack.
constexpr int kErrorSnackMilliseconds = 3000;
constexpr int kResetSnackMilliseconds = 2000;
// The wait after a successful reset before m_onUnlocked runs.
constexpr int kResetSettleMilliseconds = 500;
// Used both as the outer layout margin and in fitToHeight, which subtracts it twice from the
// height.
constexpr int kVerticalMargin = 16;
// The gaps of the column from the top down: badge, title, subtitle, dots, error, keypad.
constexpr std::array<int, 6> kGaps{16, 8, 24, 8, 12, 16};
// The keys stay large enough to hit in the smallest window.
constexpr qreal kSmallestScale = 0.4;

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

    // Whatever comes and goes below the header keeps its place while hidden, so the header never
    // moves: the error line, and one slot that the forgotten-passcode and start-over buttons share
    // (never both are shown).
    for (QWidget* widget : std::initializer_list<QWidget*>{m_errorLabel, m_forgotButton, m_resetButton}) {
        QSizePolicy keepSpace = widget->sizePolicy();
        keepSpace.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(keepSpace);
    }
    // Both buttons sit in cell (0, 0), so the slot is as tall as the taller of the two and they
    // overlap in one place.
    auto* actionSlot = new QGridLayout;
    actionSlot->setContentsMargins(0, 0, 0, 0);
    actionSlot->addWidget(m_forgotButton, 0, 0, Qt::AlignHCenter);
    actionSlot->addWidget(m_resetButton, 0, 0, Qt::AlignHCenter);
    // The keypad takes the height that is left and shrinks as a whole when that is short, so the
    // smallest window shows the whole screen without scrolling.
    m_keypad->setScalable(true);

    auto* column = new QWidget;
    column->setFixedWidth(kColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each call reads kGaps at the current count of m_gaps, so the calls must follow the order of
    // kGaps; fitToHeight later resizes m_gaps[i] from kGaps[i].
    const auto addGap = [this, layout] {
        auto* gap = new QSpacerItem(0, kGaps[m_gaps.size()], QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_gaps.append(gap);
        layout->addItem(gap);
    };
    layout->addWidget(m_badge, 0, Qt::AlignHCenter);
    addGap();
    layout->addWidget(m_title);
    addGap();
    layout->addWidget(m_subtitle);
    addGap();
    layout->addWidget(m_dots, 0, Qt::AlignHCenter);
    addGap();
    layout->addWidget(m_errorLabel);
    addGap();
    layout->addWidget(m_keypad);
    addGap();
    layout->addWidget(m_biometricButton, 0, Qt::AlignHCenter);
    layout->addLayout(actionSlot);

    // Centred between stretches rather than by alignment: an aligned item would be asked for its
    // height at the full width, and wrapped texts would then leave too little room for the keypad.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(column);
    row->addStretch(1);
    auto* centring = new QVBoxLayout(this);
    centring->setContentsMargins(24, kVerticalMargin, 24, kVerticalMargin);
    centring->addStretch(1);
    centring->addLayout(row);
    centring->addStretch(1);

    // Keyboard input reaches the same two slots through keyPressEvent.
    connect(m_keypad, &PasscodeKeypad::digitPressed, this, &LockScreen::enterDigit);
    connect(m_keypad, &PasscodeKeypad::backspacePressed, this, &LockScreen::removeDigit);
    connect(m_biometricButton, &QAbstractButton::clicked, this, &LockScreen::startBiometricAttempt);
    connect(m_forgotButton, &QAbstractButton::clicked, this, &LockScreen::startForgotPassword);
    connect(m_resetButton, &QAbstractButton::clicked, this, &LockScreen::startOver);

    // retranslate sets the button texts and the error height and itself ends in refresh.
    retranslate();
    refresh();
}

LockScreen::~LockScreen()
{
    // The context is a child of this; deleting it here removes it before the cancellation below
    // rather than later with the other children.
    delete m_promptContext;
    if (m_biometricAttemptOpen)
        LockService::cancelBiometricAuthentication();
}

// A change rebuilds the texts and visibility; equal values do nothing.
void LockScreen::setSetupMode(bool setupMode)
{
    if (m_setupMode == setupMode)
        return;
    m_setupMode = setupMode;
    refresh();
}

// The button's visibility also needs m_biometricAvailable, which showEvent derives on the first
// show only.
void LockScreen::setBiometricUnlockEnabled(bool enabled)
{
    if (m_biometricUnlockEnabled == enabled)
        return;
    m_biometricUnlockEnabled = enabled;
    refresh();
}

void LockScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToHeight();
}

void LockScreen::fitToHeight()
{
    // The texts keep their size; the badges, the gaps and the keypad shrink together, by one
    // factor, into the height the texts leave.
    const bool biometric = !m_biometricButton->isHidden();
    int texts = m_title->heightForWidth(kColumnWidth) + m_subtitle->heightForWidth(kColumnWidth) +
                m_dots->sizeHint().height() + m_errorLabel->height() +
                qMax(m_forgotButton->sizeHint().height(), m_resetButton->sizeHint().height());
    int scalable = kBadgeDiameter + m_keypad->sizeHint().height() + std::accumulate(kGaps.begin(), kGaps.end(), 0);
    if (biometric) {
        texts += m_biometricButton->labelHeight();
        scalable += BiometricBadge::kDiameter;
    }
    // For example, with 152 px of texts and 544 px of scalable parts, a 600 px window gives (600 −
    // 32 − 152) / 544 ≈ 0.76; anything below 0.4 or above 1 is clamped.
    const int available = height() - 2 * kVerticalMargin - texts;
    const qreal scale = std::clamp(qreal(available) / scalable, kSmallestScale, 1.0);
    // refresh runs on every digit; an unchanged scale returns here, without rebuilding the badge
    // pixmap or the layout.
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    for (qsizetype i = 0; i < m_gaps.size(); ++i)
        m_gaps[i]->changeSize(0, qRound(kGaps[i] * scale), QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_biometricButton->setDiameter(qRound(BiometricBadge::kDiameter * scale));
    showBadge();
    // Resizing spacer items does not relayout by itself, so the column's layout is invalidated.
    m_badge->parentWidget()->layout()->invalidate();
}

void LockScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LockScreen::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat is ignored, so holding Backspace removes one digit.
    if (event->key() == Qt::Key_Backspace && !event->isAutoRepeat()) {
        removeDigit();
        return;
    }
    if (const std::optional<char> digit = PasscodeKeypad::typedDigit(*event)) {
        enterDigit(*digit);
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
    // The biometric check and the automatic prompt happen only on the first show; later shows only
    // move the focus.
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
    // The error line is as tall as the longest error of the language, shown or not, so no error
    // moves what is above or below it.
    const QFontMetrics metrics(m_errorLabel->font());
    int errorHeight = 0;
    // Each error is wrapped at the column width and the tallest result becomes the fixed height.
    for (const QString& error :
         {texts.lockIncorrectPassword(), texts.lockPasswordsDoNotMatch(), texts.lockSetupFailed()})
        errorHeight = qMax(
            errorHeight,
            metrics.boundingRect(QRect(0, 0, kColumnWidth, 0), Qt::AlignHCenter | Qt::TextWordWrap, error).height());
    m_errorLabel->setFixedHeight(errorHeight);
    refresh();
}

void LockScreen::refresh()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    // Confirming only counts in setup mode, so a leftover m_confirming never affects unlocking.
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
    showBadge();
    // The dots show whichever buffer is being typed into.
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
    // Hidden when there is no error, but its space stays because of the size policy set in the
    // constructor.
    m_errorLabel->setVisible(m_error != Error::None);

    m_biometricButton->setVisible(!m_setupMode && m_biometricAvailable);
    // The forgotten-passcode button appears only when unlocking, once m_failedAttempts reaches
    // kAttemptsBeforeForgotPassword; a successful unlock resets the count.
    m_forgotButton->setVisible(!m_setupMode && m_failedAttempts >= kAttemptsBeforeForgotPassword);
    m_resetButton->setVisible(confirming);
    fitToHeight();
}

void LockScreen::showBadge()
{
    const AppIcon icon = m_setupMode ? AppIcon::Lock : AppIcon::LockFilled;
    // At scale 0.5 the disc is 40 px with a 20 px icon; the device pixel ratio keeps the pixmap
    // sharp.
    const int badgeDiameter = qRound(kBadgeDiameter * m_scale);
    m_badge->setFixedSize(badgeDiameter, badgeDiameter);
    m_badge->setPixmap(AppIcons::badgePixmap(
        {icon, badgeDiameter, qRound(kBadgeIconSize * m_scale), AppColors::primaryContainer(), AppColors::primary()},
        devicePixelRatioF()));
}

void LockScreen::showError(Error error)
{
    m_error = error;
    refresh();
}

void LockScreen::enterDigit(char digit)
{
    // Any new digit clears the shown error.
    m_error = Error::None;
    if (m_setupMode && m_confirming) {
        // Only a digit that was added and that filled the buffer moves on; the refresh first draws
        // the full dots before the check.
        if (m_confirm.append(digit) && m_confirm.isFull()) {
            refresh();
            checkConfirmation();
            return;
        }
    } else if (m_entered.append(digit) && m_entered.isFull()) {
        if (m_setupMode) {
            // The first full entry in setup mode switches to the confirmation and falls through to
            // the refresh below.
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
    // While confirming, removing digits stops at an empty confirmation; going back to the first
    // entry takes startOver.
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
        // Success resets the failure count and clears the digits before m_onUnlocked runs.
        m_failedAttempts = 0;
        m_entered.clear();
        m_onUnlocked();
        return;
    }
    // Each failure counts toward showing the forgotten-passcode button.
    ++m_failedAttempts;
    m_dots->shake();
    m_entered.clear();
    showError(Error::IncorrectPassword);
}

void LockScreen::checkConfirmation()
{
    // On a mismatch only the confirmation is cleared; the first entry stays, so only the second
    // has to be typed again.
    if (!SecureBytes::equals(m_entered.digits(), m_confirm.digits())) {
        m_dots->shake();
        m_confirm.clear();
        showError(Error::PasswordsDoNotMatch);
        return;
    }
    // If storing fails, both buffers are kept and the error is shown.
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
    // Drops both entries and returns to the first step of setup.
    m_entered.clear();
    m_confirm.clear();
    m_confirming = false;
    m_error = Error::None;
    refresh();
}

void LockScreen::startBiometricAttempt()
{
    // No prompt in setup mode, when biometric unlock is off or unavailable, or while one is
    // already open.
    if (m_setupMode || !m_biometricUnlockEnabled || !m_biometricAvailable || m_biometricAttemptOpen)
        return;
    m_biometricAttemptOpen = true;
    LockService::authenticateWithBiometrics(LocalizationsHolder::of(this).lockBiometricReason(),
                                            AsyncReply<bool>(m_promptContext, [this](bool passed) {
                                                // The flag is cleared on either outcome; a failed
                                                // prompt leaves the lock as it is, and the badge can
                                                // start another.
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
    // Checks LockService directly rather than m_biometricAvailable, so this works even when
    // biometric unlock is turned off.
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
    // A failure leaves the stored passcode and the screen as they were.
    if (!LockService::clearLockPassword()) {
        SnackBar::show(this, texts.lockForgotPasswordResetFailed(), SnackBarKind::Error, kErrorSnackMilliseconds);
        return;
    }
    SnackBar::show(this, texts.lockForgotPasswordResetSuccess(), SnackBarKind::Success, kResetSnackMilliseconds);
    m_entered.clear();
    m_error = Error::None;
    refresh();
    // The lock stays up for kResetSettleMilliseconds, while the success snack is shown over it.
    QTimer::singleShot(kResetSettleMilliseconds, this, [this] { m_onUnlocked(); });
}
