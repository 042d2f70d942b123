#pragma once

#include "core/crypto/secret_buffer.h"
#include "platform/async_reply.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

// Announces every lock (true) and unlock (false) of the app. Listeners subscribe through
// LockService::listenToLockState, which delivers each event after the current step; there is no
// replay, so a listener added after an event never sees it.
class LockStateStream : public QObject
{
    Q_OBJECT

signals:
    void lockStateChanged(bool locked);
};

// The app lock's data and every question about it: the 6-digit passcode in the secure store, the
// setup flag and the last-unlock time in the key-value store, the process-wide locked flag of a
// lock by hand, and biometric checks. Every operation absorbs store and biometric failures, logs
// them without the passcode and answers the neutral value named at each operation.
class LockService
{
public:
    // Whether a lock has been set up, as far as the secure store can tell. A store that cannot be
    // read is not the same as a missing passcode: the lock then stays on rather than offering to
    // set a new passcode.
    enum class Setup { NotSetUp, SetUp, Unknown };

    static constexpr int kPasscodeLength = 6;

    // Stores exactly six ASCII digits, marks the setup complete and the app as just unlocked.
    // False for any other text (nothing written) or a failed write.
    static bool setLockPassword(QByteArrayView passcode);
    // True when the passcode equals the stored one (compared in constant time); a match counts as
    // an unlock. False without a stored passcode or when the store fails.
    static bool verifyPassword(QByteArrayView passcode);
    // False when none is stored, it is empty, or the store fails.
    static bool hasPassword();
    // None when none is stored, it is empty, or the store fails.
    static std::optional<SecretBuffer> getStoredPasscode();
    // Deletes the passcode and clears the setup flag; the last-unlock time and the locked flag stay.
    static bool clearLockPassword();
    // True when the setup flag is set or a passcode exists (the flag is then written back).
    static bool isLockSetupComplete();
    // The lock's own reading of the stores, telling a failed read apart from a missing passcode.
    static Setup setupState();

    // Due when no last-unlock time is stored, five or more whole minutes have passed since it, or
    // it lies more than five minutes in the future (a clock set back must not keep the lock
    // away). True when the store fails.
    static bool shouldShowLockScreen();
    static std::optional<QDateTime> getLastUnlockTime();
    static void resetUnlockTimer();

    // The lock by hand: sets the locked flag, announces it and moves the last-unlock time ten
    // minutes back, so the next start asks for the passcode as well.
    static void lockApp();
    // Clears the locked flag and announces the unlock. Only callers that have just checked the
    // passcode or the user's biometrics call it.
    static void notifyUnlocked();
    static bool isLocked();

    // The question the quick-search window asks before it shows the search. True while the
    // stores cannot be read.
    static bool isUnlockRequired();

    static bool isBiometricAvailable();
    static bool isBiometricUnlockEnabled();
    // Prompts for the device owner's biometrics and answers whether the user passed (a pass counts
    // as an unlock). Answers false without a prompt when biometrics are not available; a failing
    // facility answers false as well, never with an exception.
    static void authenticateWithBiometrics(const QString& reason, AsyncReply<bool> reply);
    // Closes an open biometric prompt, for a screen that goes while its prompt is still open.
    static void cancelBiometricAuthentication();

    // Work that must end before the vault key goes at a lock (the vault's writes in the
    // background), run on every lock first. Set by the owner of that work, which lies above this.
    static void setBeforeKeyForgotten(std::function<void()> finish);

    static LockStateStream* lockStateStream();
    // Calls the handler for each later lock-state event, after the step that raised it, for as
    // long as the context lives.
    static QMetaObject::Connection listenToLockState(QObject* context, std::function<void(bool locked)> handler);
};
