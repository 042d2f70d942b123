#include "screens/lock/lock_wrapper.h"

#include "app_localizations.h"
#include "core/account/account_service.h"
#include "core/crypto/encryption_service.h"
#include "core/l10n/localizations_holder.h"
#include "core/lock/lock_service.h"
#include "core/logging/log_categories.h"
#include "core/settings/settings_storage.h"
#include "core/vault/open_edits.h"
#include "core/vault/vault_repository.h"
#include "screens/lock/lock_screen.h"
#include "ui/clipboard/secret_line_edit.h"
#include "ui/controls/spinner.h"
#include "ui/navigation/navigator.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

QString setupText(LockService::Setup setup)
{
    switch (setup) {
    case LockService::Setup::NotSetUp:
        return QStringLiteral("false");
    case LockService::Setup::SetUp:
        return QStringLiteral("true");
    case LockService::Setup::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace

LockWrapper::LockWrapper(ChildFactory createChild, QWidget* parent)
    : QWidget(parent), m_createChild(std::move(createChild)), m_stack(new QStackedLayout(this)),
      m_loadingPage(new QWidget), m_applicationState(QGuiApplication::applicationState())
{
    setObjectName(QStringLiteral("lockWrapper"));
    m_loadingPage->setObjectName(QStringLiteral("lockLoading"));
    auto* loadingLayout = new QVBoxLayout(m_loadingPage);
    loadingLayout->addWidget(new Spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loadingPage);

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &LockWrapper::onApplicationStateChanged);
    // Before the first child is made: a lock reaches this wrapper before anything of the child that
    // listens to it, so the child's open editors are committed before they close for the lock.
    LockService::listenToLockState(this, [this](bool locked) { onLockStateChanged(locked); });
    initializeLockState();
}

void LockWrapper::initializeLockState()
{
    const SecuritySettings settings = loadSettings();
    m_autoLockEnabled = settings.autoLock();
    m_biometricUnlockEnabled = settings.biometricUnlock();
    qCDebug(lcLock).noquote() << QStringLiteral("Lock settings - autoLock: ") + flagText(m_autoLockEnabled) +
                                     QStringLiteral(", biometricUnlock: ") + flagText(m_biometricUnlockEnabled);

    if (m_autoLockEnabled && !LockService::isLocked()) {
        const LockService::Setup setup = LockService::setupState();
        qCDebug(lcLock).noquote() << QStringLiteral("Lock state - hasPassword: ") + setupText(setup) +
                                         QStringLiteral(", isSetupComplete: ") + setupText(setup);
        // Before the first passcode is chosen the device owner may be asked for biometrics; what
        // they answer changes nothing, the setup follows either way.
        if (setup == LockService::Setup::NotSetUp && m_biometricUnlockEnabled && LockService::isBiometricAvailable()) {
            LockService::authenticateWithBiometrics(
                LocalizationsHolder::of(this).lockBiometricReason(),
                AsyncReply<bool>(this, [this](bool) { apply(LockDecision::atStart(facts())); }));
            return;
        }
    }
    apply(LockDecision::atStart(facts()));
}

void LockWrapper::reloadSettingsAndCheckLock()
{
    const SecuritySettings settings = loadSettings();
    m_autoLockEnabled = settings.autoLock();
    m_biometricUnlockEnabled = settings.biometricUnlock();
    qCDebug(lcLock).noquote() << QStringLiteral("Settings reloaded - autoLock: ") + flagText(m_autoLockEnabled) +
                                     QStringLiteral(", biometricUnlock: ") + flagText(m_biometricUnlockEnabled);
    const LockDecision::Outcome outcome =
        LockDecision::onReturn(facts(), {.locked = m_locked, .setupMode = m_setupMode});
    apply(outcome.view);
    if (outcome.announceUnlock) {
        LockService::resetUnlockTimer();
        LockService::notifyUnlocked();
    }
}

void LockWrapper::onApplicationStateChanged(Qt::ApplicationState state)
{
    const Qt::ApplicationState previous = m_applicationState;
    m_applicationState = state;
    if (state == Qt::ApplicationActive && previous != Qt::ApplicationActive)
        reloadSettingsAndCheckLock();
}

void LockWrapper::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Neither the first frame of the window shown again nor a preview of the hidden one may show
    // the app before the lock has looked at it. A page laid over the wrapper inside a window that
    // stays on screen is no such return.
    if (m_loading || (window()->isVisible() && !window()->isMinimized()))
        return;
    m_hiddenSinceDecision = true;
    if (m_child)
        m_stack->setCurrentWidget(m_loadingPage);
}

void LockWrapper::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!std::exchange(m_hiddenSinceDecision, false))
        return;
    reloadSettingsAndCheckLock();
}

void LockWrapper::onLockStateChanged(bool locked)
{
    apply(LockDecision::afterLockEvent(locked, facts()));
}

void LockWrapper::onUnlocked()
{
    LockService::resetUnlockTimer();
    LockService::notifyUnlocked();
    apply(LockDecision::afterLockEvent(false, facts()));
}

SecuritySettings LockWrapper::loadSettings() const
{
    try {
        return SettingsStorage::load().security();
    } catch (const std::exception& error) {
        qCDebug(lcSettings).noquote() << QStringLiteral("Error loading settings: ") + QString::fromUtf8(error.what());
        return SettingsVO::defaults().security();
    }
}

LockFacts LockWrapper::facts() const
{
    return {.autoLock = m_autoLockEnabled,
            .lockedByHand = LockService::isLocked(),
            .setup = LockService::setupState(),
            .due = LockService::shouldShowLockScreen()};
}

void LockWrapper::apply(LockView view)
{
    m_loading = false;
    m_locked = view.locked;
    m_setupMode = view.setupMode;
    if (m_locked) {
        // The lock button takes no focus, so an editor it leaves open has not saved on leaving:
        // what it holds is stored, or kept for the unlock, while the key and the page tree are
        // still there.
        if (m_child)
            OpenEdits::instance().commitOrKeepAll();
        // What the edits stored in the background lands before the key goes, and is told while the
        // page that made it is still there.
        VaultRepository::instance().finishWrites();
        // A lock screen shown by the five-minute rule is a lock as much as one by hand: nothing
        // stays decryptable behind it.
        EncryptionService::forgetVaultKey();
        // Nor does a password wait behind it in a sign-in that has not gone out yet.
        AccountService::withdrawUnsentPasswords();
        if (m_child) {
            // Hidden first, so that taking the pages off shows nothing beneath them.
            m_stack->removeWidget(m_child);
            m_child->hide();
            setAsidePagesKeptThroughLock();
            delete m_child.data();
        }
        if (m_lockScreen) {
            m_lockScreen->setSetupMode(m_setupMode);
            m_lockScreen->setBiometricUnlockEnabled(m_biometricUnlockEnabled);
        } else {
            m_lockScreen = new LockScreen(m_setupMode, m_biometricUnlockEnabled, [this] { onUnlocked(); });
            m_stack->addWidget(m_lockScreen);
        }
        m_stack->setCurrentWidget(m_lockScreen);
        return;
    }
    if (m_lockScreen) {
        // The lock screen may be the caller (its unlocked action), so it goes once that call is over.
        m_stack->removeWidget(m_lockScreen);
        m_lockScreen->hide();
        m_lockScreen->deleteLater();
        m_lockScreen = nullptr;
    }
    if (!m_child) {
        m_child = m_createChild();
        m_stack->addWidget(m_child);
        putBackPagesKeptThroughLock();
    }
    m_stack->setCurrentWidget(m_child);
}

void LockWrapper::setAsidePagesKeptThroughLock()
{
    auto* pages = qobject_cast<Navigator*>(m_child.data());
    if (!pages)
        return;
    for (QWidget* page : pages->takePagesKeptThroughLock()) {
        // Only a lock by hand reaches the fields through the lock-state stream; the five-minute
        // rule locks here alone.
        for (auto* field : page->findChildren<SecretLineEdit*>())
            field->wipe();
        page->setParent(this);
        m_pagesKeptThroughLock.append(page);
    }
}

void LockWrapper::putBackPagesKeptThroughLock()
{
    auto* pages = qobject_cast<Navigator*>(m_child.data());
    if (!pages)
        return;
    for (const QPointer<QWidget>& page : std::exchange(m_pagesKeptThroughLock, {})) {
        if (page)
            pages->push(page);
    }
}
