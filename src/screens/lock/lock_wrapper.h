#pragma once

#include "core/lock/lock_decision.h"
#include "core/settings/security_settings.h"
#include "screens/lock/lock_screen.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QStackedLayout;

// Decides for the main window whether the user sees the app or the lock: a spinner while it
// decides, the lock screen asking for the passcode when it is due, the lock screen setting one up
// while auto-lock is on and none exists, and otherwise its child. It decides when it is created,
// each time the app returns to the foreground, each time its window is shown again (a window
// brought forward need not become active) and on every lock-state event of LockService. While the
// window is hidden the child is covered, so nothing of the app is drawn before that decision.
//
// The lock covers everything below it: the child, with every page, sheet and dialog opened inside
// it, is destroyed when the app locks and made anew from the factory when it unlocks. Where the
// child is a navigator, the pages it marks as kept through a lock (pages that hold nothing of the
// vault, such as the login page) are set aside hidden instead, with every secret field in them
// wiped, and pushed back over the new child after the unlock, so the user is back where they were.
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

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void initializeLockState();
    void reloadSettingsAndCheckLock();
    void onApplicationStateChanged(Qt::ApplicationState state);
    void onLockStateChanged(bool locked);
    void onUnlocked();

    SecuritySettings loadSettings() const;
    LockFacts facts() const;
    void apply(LockView view);
    void setAsidePagesKeptThroughLock();
    void putBackPagesKeptThroughLock();

    ChildFactory m_createChild;
    QStackedLayout* m_stack;
    // The spinner while the first decision waits, and the cover of the child while hidden.
    QWidget* m_loadingPage;
    QPointer<QWidget> m_child;
    QPointer<LockScreen> m_lockScreen;
    QList<QPointer<QWidget>> m_pagesKeptThroughLock;
    bool m_loading = true;
    bool m_locked = false;
    bool m_setupMode = false;
    bool m_autoLockEnabled = false;
    bool m_biometricUnlockEnabled = false;
    bool m_hiddenSinceDecision = false;
    Qt::ApplicationState m_applicationState;
};
