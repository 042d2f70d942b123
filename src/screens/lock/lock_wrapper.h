#pragma once

#include "core/settings/security_settings.h"
#include "screens/lock/lock_screen.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QStackedLayout;

// Decides for the main window whether the user sees the app or the lock: a spinner while it
// decides, the lock screen asking for the passcode when it is due, the lock screen setting one up
// while auto-lock is on and none exists, and otherwise its child. It decides when it is created,
// each time the app returns to the foreground and on every lock-state event of LockService.
//
// The lock covers everything below it: the child, with every page, sheet and dialog opened inside
// it, is destroyed when the app locks and made anew from the factory when it unlocks.
class LockWrapper : public QWidget
{
    Q_OBJECT

public:
    using ChildFactory = std::function<QWidget*()>;

    explicit LockWrapper(ChildFactory createChild, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isLocked() const { return m_locked; }
    bool isSetupMode() const { return m_setupMode; }
    // Null while locked or loading.
    QWidget* child() const { return m_child; }
    // Null while unlocked or loading.
    LockScreen* lockScreen() const { return m_lockScreen; }

private:
    struct Decision
    {
        bool locked;
        bool setupMode;
    };

    void initializeLockState();
    void reloadSettingsAndCheckLock();
    void onApplicationStateChanged(Qt::ApplicationState state);
    void onLockStateChanged(bool locked);
    void onUnlocked();

    SecuritySettings loadSettings() const;
    Decision decide(bool keepLockScreen) const;
    // What a verified unlock or a lock by hand leads to: the child once a passcode exists, the
    // setup when none does, the passcode again when the store cannot tell.
    static Decision afterLockEvent(bool locked);
    void apply(Decision decision);

    ChildFactory m_createChild;
    QStackedLayout* m_stack;
    QWidget* m_loadingPage;
    QPointer<QWidget> m_child;
    QPointer<LockScreen> m_lockScreen;
    bool m_loading = true;
    bool m_locked = false;
    bool m_setupMode = false;
    bool m_autoLockEnabled = false;
    bool m_biometricUnlockEnabled = false;
    Qt::ApplicationState m_applicationState;
};
