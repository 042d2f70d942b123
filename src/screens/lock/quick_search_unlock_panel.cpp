/*
 * Asks for the passcode inside the quick-search window, from the round keypad or from typed
 * digits, and offers biometric unlock once that window is in front. A full entry goes to
 * LockService::verifyPassword. A pass calls the unlocked action; a miss shakes the dots, clears
 * the entry and shows an error until the next digit. On first show the panel reads the biometric
 * settings and, if biometrics can be used, waits for the window's active flag and readiness before
 * it prompts. Every timer of that wait, and each biometric reply, is given m_waitContext as its
 * context.
 */
#include "screens/lock/quick_search_unlock_panel.h"

#include "app_localizations.h"
#include "core/desktop/quick_search_window_state.h"
#include "core/l10n/localizations_holder.h"
#include "core/lock/lock_service.h"
#include "screens/lock/passcode_dots.h"
#include "screens/lock/passcode_keypad.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {

constexpr int kPanelDotDiameter = 14;
constexpr int kPanelKeyDiameter = 64;
constexpr int kPanelKeyGap = 16;

} // namespace

QuickSearchUnlockPanel::QuickSearchUnlockPanel(QuickSearchWindowState* windowState, std::function<void()> onClose,
                                               std::function<void()> onUnlocked, QWidget* parent)
    : QWidget(parent), m_windowState(windowState), m_onClose(std::move(onClose)), m_onUnlocked(std::move(onUnlocked)),
      m_title(new TextLabel(TextRole::Title)),
      m_closeButton(new IconButton(AppIcon::Close, QString(), QStringLiteral("quickSearchUnlockClose"))),
      m_subtitle(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())),
      m_dots(new PasscodeDots(kPanelDotDiameter)), m_errorLabel(new TextLabel(TextRole::Body, AppColors::error())),
      m_keypad(new PasscodeKeypad(kPanelKeyDiameter, kPanelKeyGap)), m_biometricButton(new QPushButton),
      m_waitContext(new QObject(this))
{
    setObjectName(QStringLiteral("quickSearchUnlockPanel"));
    setAutoFillBackground(true);
    QPalette surface = palette();
    surface.setColor(QPalette::Window, AppColors::surface());
    setPalette(surface);

    m_title->setObjectName(QStringLiteral("lockTitle"));
    m_subtitle->setObjectName(QStringLiteral("lockSubtitle"));
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_dots->setObjectName(QStringLiteral("lockDots"));
    m_errorLabel->setObjectName(QStringLiteral("lockError"));
    m_errorLabel->setAlignment(Qt::AlignHCenter);
    // The hidden error keeps its space, so showing it does not push the keypad down.
    QSizePolicy keepSpace = m_errorLabel->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);
    m_errorLabel->setSizePolicy(keepSpace);
    m_biometricButton->setObjectName(QStringLiteral("quickSearchUnlockBiometric"));
    AppTheme::setButtonVariant(m_biometricButton, ButtonVariant::Text);
    m_biometricButton->setIcon(AppIcons::icon(AppIcon::Fingerprint, AppColors::primary()));
    m_biometricButton->setIconSize(QSize(20, 20));
    m_biometricButton->setCursor(Qt::PointingHandCursor);
    // The keys take the focus, as on the lock screen; a typed digit, Backspace and Escape pass
    // through them to the panel.
    m_keypad->setScalable(true);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_biometricButton->setFocusPolicy(Qt::NoFocus);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_title, 1);
    header->addWidget(m_closeButton, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 16, 16);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addSpacing(4);
    layout->addWidget(m_subtitle);
    layout->addSpacing(20);
    layout->addWidget(m_dots, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(m_errorLabel);
    layout->addSpacing(12);
    // With stretch and scaling, the keypad takes the height left over and shrinks when the panel
    // is small.
    layout->addWidget(m_keypad, 1);
    layout->addSpacing(8);
    layout->addWidget(m_biometricButton, 0, Qt::AlignHCenter);

    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { m_onClose(); });
    connect(m_biometricButton, &QAbstractButton::clicked, this, &QuickSearchUnlockPanel::startBiometricAttempt);
    connect(m_keypad, &PasscodeKeypad::digitPressed, this, &QuickSearchUnlockPanel::enterDigit);
    connect(m_keypad, &PasscodeKeypad::backspacePressed, this, &QuickSearchUnlockPanel::removeDigit);

    retranslate();
}

QuickSearchUnlockPanel::~QuickSearchUnlockPanel()
{
    // The context is deleted first, so no timer still pending can call into the panel while it is
    // destroyed; only then is an open prompt cancelled.
    delete m_waitContext;
    if (m_biometricAttemptOpen)
        LockService::cancelBiometricAuthentication();
}

void QuickSearchUnlockPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void QuickSearchUnlockPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Focus and the biometric wait happen on the first show only, and showing the panel again
    // keeps its entry.
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    m_keypad->digitKey(1)->setFocus(Qt::OtherFocusReason);
    // This is deferred to the next turn of the event loop. Because it is bound to m_waitContext,
    // it is dropped if the context is deleted first.
    QTimer::singleShot(0, m_waitContext, [this] { prepareBiometrics(); });
}

void QuickSearchUnlockPanel::keyPressEvent(QKeyEvent* event)
{
    // A held key types one digit, not a stream of them. Ignored events, including keys the panel
    // does not use, pass on to the parent.
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_onClose();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        removeDigit();
        return;
    }
    if (const std::optional<char> digit = PasscodeKeypad::typedDigit(*event)) {
        enterDigit(*digit);
        return;
    }
    event->ignore();
}

void QuickSearchUnlockPanel::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_title->setText(texts.lockUnlockTitle());
    m_subtitle->setText(texts.lockUnlockSubtitle());
    m_closeButton->setToolTipText(texts.commonCancel());
    m_biometricButton->setText(texts.lockUseBiometric());
    // refresh sets the error text again in the new language.
    refresh();
}

void QuickSearchUnlockPanel::refresh()
{
    m_dots->setFilledCount(m_entered.size());
    m_errorLabel->setText(m_errorShown ? LocalizationsHolder::of(this).lockIncorrectPassword() : QString());
    m_errorLabel->setVisible(m_errorShown);
    // The button appears only after prepareBiometrics has found biometrics both enabled and
    // available; until the first show both flags are false.
    m_biometricButton->setVisible(m_biometricUnlockEnabled && m_biometricAvailable);
}

void QuickSearchUnlockPanel::prepareBiometrics()
{
    m_biometricUnlockEnabled = LockService::isBiometricUnlockEnabled();
    // m_biometricAvailable already includes the setting, so it alone decides whether the wait goes
    // on.
    m_biometricAvailable = m_biometricUnlockEnabled && LockService::isBiometricAvailable();
    refresh();
    if (!m_biometricAvailable)
        return;
    // A window that is already active skips the polling and goes straight to waiting for it to be
    // ready.
    if (m_windowState && m_windowState->isQuickSearchWindowActive()) {
        waitForWindowReady();
        return;
    }
    // The poll count restarts, so the time limit is counted from here.
    m_flagPolls = 0;
    waitForWindowFlag();
}

void QuickSearchUnlockPanel::waitForWindowFlag()
{
    QTimer::singleShot(kFlagPollMilliseconds, m_waitContext, [this] {
        // Each poll adds one. Once the polls times kFlagPollMilliseconds reach
        // kFlagWaitMilliseconds without the flag, the prompt starts anyway.
        ++m_flagPolls;
        if (m_windowState && m_windowState->isQuickSearchWindowActive()) {
            waitForWindowReady();
            return;
        }
        // The window never said it is in front: prompt all the same rather than never.
        if (m_flagPolls * kFlagPollMilliseconds >= kFlagWaitMilliseconds) {
            startBiometricAttempt();
            return;
        }
        waitForWindowFlag();
    });
}

void QuickSearchUnlockPanel::waitForWindowReady()
{
    // Whichever comes first, the window's answer or the time limit, decides; the other is dropped.
    auto decided = std::make_shared<bool>(false);
    // The timer's copy and the reply's copy share one flag, so whichever runs second returns at
    // once.
    auto proceed = [this, decided](bool ready) {
        if (*decided)
            return;
        *decided = true;
        // A ready window gets a further kSettleMilliseconds before the prompt. A window that
        // answers not ready gets no automatic prompt, though the button stays available.
        if (ready)
            QTimer::singleShot(kSettleMilliseconds, m_waitContext, [this] { startBiometricAttempt(); });
    };
    // Running out of time counts as ready.
    QTimer::singleShot(kReadyWaitMilliseconds, m_waitContext, [proceed] { proceed(true); });
    // m_windowState is non-null here, because both callers check it before coming this way.
    m_windowState->whenQuickSearchWindowReady(AsyncReply<bool>(m_waitContext, proceed));
}

void QuickSearchUnlockPanel::startBiometricAttempt()
{
    // The button can be clicked while the automatic prompt is open, so this guard keeps at most
    // one attempt open at a time.
    if (!m_biometricAvailable || !m_biometricUnlockEnabled || m_biometricAttemptOpen)
        return;
    m_biometricAttemptOpen = true;
    LockService::authenticateWithBiometrics(LocalizationsHolder::of(this).lockBiometricReason(),
                                            AsyncReply<bool>(m_waitContext, [this](bool passed) {
                                                // An attempt that does not pass only closes; the
                                                // entry stays and the button can prompt again.
                                                m_biometricAttemptOpen = false;
                                                if (passed)
                                                    m_onUnlocked();
                                            }));
}

void QuickSearchUnlockPanel::enterDigit(char digit)
{
    // Any new digit takes the error away.
    m_errorShown = false;
    // Verification runs only when append took the digit and the entry is then full; otherwise the
    // digit only refreshes the dots.
    if (m_entered.append(digit) && m_entered.isFull()) {
        refresh();
        verify();
        return;
    }
    refresh();
}

void QuickSearchUnlockPanel::removeDigit()
{
    // The error stays up until the next digit is entered.
    m_entered.removeLast();
    refresh();
}

void QuickSearchUnlockPanel::verify()
{
    if (LockService::verifyPassword(m_entered.digits())) {
        // The digits are cleared before the action, so none of the passcode stays in the entry
        // after the unlock.
        m_entered.clear();
        m_onUnlocked();
        return;
    }
    m_dots->shake();
    m_entered.clear();
    m_errorShown = true;
    refresh();
}
