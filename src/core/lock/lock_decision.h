#pragma once

#include "core/lock/lock_service.h"

// What the main window shows in place of the app: nothing (unlocked), the passcode, or the setup
// of a new passcode.
struct LockView
{
    bool locked = false;
    bool setupMode = false;

    friend bool operator==(const LockView&, const LockView&) = default;
};

// What the lock knows at the moment it is asked: the settings, the stores and the flag of a lock
// by hand.
struct LockFacts
{
    bool autoLock = true;
    bool lockedByHand = false;
    LockService::Setup setup = LockService::Setup::NotSetUp;
    // The five-minute rule: the last unlock is old enough for the passcode to be asked again.
    bool due = true;
};

// The lock's policy for the main window, free of stores and widgets: the caller gathers the facts,
// asks at each moment the lock is looked at and shows what it is told.
class LockDecision
{
public:
    struct Outcome
    {
        LockView view;
        // The lock screen goes without a passcode (auto-lock was turned off during the setup): the
        // lock-state stream has to hear of the unlock like any other.
        bool announceUnlock = false;

        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    // At start: the passcode when it is due or the app was locked by hand, the setup while
    // auto-lock is on and no passcode exists, and the passcode whenever the store cannot tell.
    static LockView atStart(const LockFacts& facts);

    // When the app or its window comes back to the user: as at start, except that turning
    // auto-lock off ends a setup but is no way past a passcode that is already being asked for.
    static Outcome onReturn(const LockFacts& facts, LockView shown);

    // After a lock by hand (locked) or a verified unlock (not locked): the app once a passcode
    // exists or none is wanted, the setup when one is wanted and missing, the passcode again when
    // the store cannot tell.
    static LockView afterLockEvent(bool locked, const LockFacts& facts);
};
