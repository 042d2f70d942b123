/*
 * Maps the gathered LockFacts to one of three fixed views. onReturn reuses atStart except when
 * both auto-lock and the hand lock are off while a lock screen is up, and afterLockEvent decides
 * from the setup state first.
 */
#include "core/lock/lock_decision.h"

namespace {

constexpr LockView kUnlocked{.locked = false, .setupMode = false};
constexpr LockView kAskForPasscode{.locked = true, .setupMode = false};
constexpr LockView kAskForSetup{.locked = true, .setupMode = true};

bool lockWanted(const LockFacts& facts)
{
    return facts.autoLock || facts.lockedByHand;
}

} // namespace

LockView LockDecision::atStart(const LockFacts& facts)
{
    if (!lockWanted(facts))
        return kUnlocked;
    switch (facts.setup) {
    case LockService::Setup::NotSetUp:
        return kAskForSetup;
    case LockService::Setup::Unknown:
        return kAskForPasscode;
    case LockService::Setup::SetUp:
        break;
    }
    // With a passcode set up, auto-lock alone does not lock: the passcode is asked only when the
    // app was locked by hand or the five-minute rule says it is due.
    return facts.lockedByHand || facts.due ? kAskForPasscode : kUnlocked;
}

LockDecision::Outcome LockDecision::onReturn(const LockFacts& facts, LockView shown)
{
    // A passcode prompt already shown stays even with nothing wanting a lock. A setup screen is
    // dropped, and its unlock has to be announced.
    if (!lockWanted(facts) && shown.locked) {
        if (!shown.setupMode)
            return {.view = kAskForPasscode};
        return {.view = kUnlocked, .announceUnlock = true};
    }
    return {.view = atStart(facts)};
}

LockView LockDecision::afterLockEvent(bool locked, const LockFacts& facts)
{
    switch (facts.setup) {
    case LockService::Setup::SetUp:
        return locked ? kAskForPasscode : kUnlocked;
    case LockService::Setup::Unknown:
        return kAskForPasscode;
    case LockService::Setup::NotSetUp:
        break;
    }
    // With no passcode, a lock by hand still lands on the setup. An unlock does too while
    // auto-lock or the hand-lock flag wants a lock.
    return locked || lockWanted(facts) ? kAskForSetup : kUnlocked;
}
