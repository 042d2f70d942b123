/*
 * Runs the app lock as static calls over the platform stores. The passcode is kept in the secure
 * store, while the setup flag and the last-unlock time sit in the key-value store, and the locked
 * flag is held in memory only. Setting or verifying a passcode and a passed biometric check
 * refresh the unlock time, and shouldShowLockScreen measures the time since then against the
 * five-minute rule. isUnlockRequired combines the setup state, the in-memory flag, the auto-lock
 * setting and that rule. Lock changes go out through one static LockStateStream whose own handler
 * drops the vault key on a lock. Store and platform failures are caught, logged at debug level and
 * turned into a fixed fallback answer.
 */
#include "core/lock/lock_service.h"

#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/logging/log_categories.h"
#include "core/settings/settings_storage.h"
#include "platform/biometrics.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"
#include "platform/secure_store.h"

#include <QScopeGuard>
#include <memory>

namespace {

// The passcode goes to the secure store; the setup flag and the unlock time go to the ordinary
// key-value store.
const QString kPasswordKey = QStringLiteral("app_lock_password");
const QString kSetupCompleteKey = QStringLiteral("app_lock_setup_complete");
const QString kLastUnlockTimeKey = QStringLiteral("app_last_unlock_time");

constexpr qint64 kMillisecondsPerMinute = 60 * 1000;
constexpr qint64 kDueAfterMinutes = 5;
// A lock by hand stores the unlock time ten minutes back, so the rule finds 10 whole minutes, at
// least 5, and asks for the passcode.
constexpr qint64 kLockByHandSetBackMilliseconds = 600 * 1000;
// The widest moment a stored time may name: 100,000,000 days either side of the epoch.
constexpr qint64 kLatestMilliseconds = 8'640'000'000'000'000;

// Not stored, so every run starts unlocked until lockApp sets it.
bool g_locked = false;

// The hook lives in a function-local static so it exists whenever it is first set or read.
std::function<void()>& beforeKeyForgotten()
{
    static std::function<void()> finish;
    return finish;
}

void logFailure(QLatin1String what, const std::exception& error)
{
    qCDebug(lcLock).noquote() << what + QString::fromUtf8(error.what());
}

void logFailure(QLatin1String what, const QString& detail)
{
    qCDebug(lcLock).noquote() << what + detail;
}

// Exactly kPasscodeLength ASCII digits; anything shorter, longer or with another character is
// refused before the store is touched.
bool isPasscodeForm(QByteArrayView passcode)
{
    if (passcode.size() != LockService::kPasscodeLength)
        return false;
    for (const char byte : passcode) {
        if (byte < '0' || byte > '9')
            return false;
    }
    return true;
}

// The stored passcode, none when absent or empty. Store failures pass on.
std::optional<SecretBuffer> readPasscode()
{
    std::optional<QByteArray> stored = Platform::secureStore().read(kPasswordKey);
    if (!stored)
        return std::nullopt;
    // The store's bytes are copied into a SecretBuffer and the plain QByteArray is cleared at
    // once; an empty stored value counts as no passcode.
    SecretBuffer passcode(*stored);
    SecureBytes::clear(*stored);
    if (passcode.isEmpty())
        return std::nullopt;
    return passcode;
}

void updateLastUnlockTime()
{
    try {
        Platform::keyValueStore().setInteger(kLastUnlockTimeKey, Platform::clock().now().toMSecsSinceEpoch());
    } catch (const std::exception& error) {
        logFailure(QLatin1String("Error updating last unlock time: "), error);
    }
}

void healSetupCompleteFlag()
{
    try {
        KeyValueStore& store = Platform::keyValueStore();
        // A missing or false flag is rewritten as true, and one already true costs no write.
        if (store.boolean(kSetupCompleteKey) != true)
            store.setBool(kSetupCompleteKey, true);
    } catch (const std::exception& error) {
        logFailure(QLatin1String("Error healing lock setup flags: "), error);
    }
}

// Milliseconds since the epoch of the last unlock; none when nothing is stored. A value outside
// the representable range passes on as a failure.
std::optional<qint64> lastUnlockMilliseconds()
{
    const std::optional<qint64> stored = Platform::keyValueStore().integer(kLastUnlockTimeKey);
    // Bounding the stored time keeps now minus last within qint64; the throw is caught by each
    // caller.
    if (stored && (*stored > kLatestMilliseconds || *stored < -kLatestMilliseconds))
        throw std::out_of_range("last unlock time out of range");
    return stored;
}

SecuritySettings loadSecuritySettings()
{
    try {
        return SettingsStorage::load().security();
    } catch (const std::exception& error) {
        logFailure(QLatin1String("Error loading security settings: "), error);
        // A settings store that fails to load falls back to the defaults instead of failing the
        // lock checks.
        return SettingsVO::defaults().security();
    }
}

} // namespace

bool LockService::setLockPassword(QByteArrayView passcode)
{
    if (!isPasscodeForm(passcode))
        return false;
    try {
        QByteArray stored = passcode.toByteArray();
        // The guard clears the temporary copy whether the writes succeed or throw.
        const auto zeroStored = qScopeGuard([&stored] { SecureBytes::clear(stored); });
        Platform::secureStore().write(kPasswordKey, stored);
        // When this write throws, the passcode is already stored and false is returned;
        // isLockSetupComplete and setupState later find the passcode and set the flag.
        Platform::keyValueStore().setBool(kSetupCompleteKey, true);
    } catch (const std::exception& error) {
        logFailure(QLatin1String("Error setting lock password: "), error);
        return false;
    }
    // Setting a passcode counts as an unlock, so the lock is not due straight after setup.
    updateLastUnlockTime();
    return true;
}

bool LockService::verifyPassword(QByteArrayView passcode)
{
    bool matches = false;
    try {
        const std::optional<SecretBuffer> stored = readPasscode();
        // An absent or empty stored passcode never matches any input.
        matches = stored && SecureBytes::equals(stored->view(), passcode);
    } catch (const std::exception& error) {
        logFailure(QLatin1String("Error verifying password: "), error);
        return false;
    }
    // Only a match refreshes the unlock time; a wrong passcode leaves the rule's clock as it was.
    if (matches)
        updateLastUnlockTime();
    return matches;
}

bool LockService::hasPassword()
{
    try {
        // A store failure reads as no passcode here, unlike setupState, which reports Unknown.
        return readPasscode().has_value();
    } catch (const std::exception& error) {
        logFailure(QLatin1String("Error checking password existence: "), error);
        return false;
    }
}

std::optional<SecretBuffer> LockService::getStoredPasscode()
{
    try {
        return readPasscode();
    } catch (const std::exception& error) {
        logFailure(QLatin1String("Error reading stored passcode: "), error);
        return std::nullopt;
    }
}

bool LockService::clearLockPassword()
{
    try {
        Platform::secureStore().remove(kPasswordKey);
        Platform::keyValueStore().setBool(kSetupCompleteKey, false);
        return true;
    } catch (const std::exception& error) {
        logFailure(QLatin1String("Error clearing lock password: "), error);
        return false;
    }
}

bool LockService::isLockSetupComplete()
{
    try {
        // A true flag answers without reading the secure store; otherwise the passcode's presence
        // decides and repairs the flag.
        if (Platform::keyValueStore().boolean(kSetupCompleteKey) == true)
            return true;
    } catch (const std::exception& error) {
        logFailure(QLatin1String("Error checking lock setup status: "), error);
        return false;
    }
    if (!hasPassword())
        return false;
    healSetupCompleteFlag();
    return true;
}

LockService::Setup LockService::setupState()
{
    try {
        // A failing secure store gives Unknown, which atStart, afterLockEvent and isUnlockRequired
        // all treat as asking for the passcode.
        if (!readPasscode())
            return Setup::NotSetUp;
    } catch (const std::exception& error) {
        logFailure(QLatin1String("Error checking password existence: "), error);
        return Setup::Unknown;
    }
    healSetupCompleteFlag();
    return Setup::SetUp;
}

bool LockService::shouldShowLockScreen()
{
    try {
        const std::optional<qint64> last = lastUnlockMilliseconds();
        if (!last)
            return true;
        const qint64 elapsed = Platform::clock().now().toMSecsSinceEpoch() - *last;
        // Integer division truncates toward zero: 4 minutes 59 seconds are 4 whole minutes.
        const qint64 wholeMinutes = elapsed / kMillisecondsPerMinute;
        // The second test catches a clock set back: an elapsed time of -200,000 ms truncates to 0
        // minutes and is not due, while -300,001 ms is due.
        return wholeMinutes >= kDueAfterMinutes || elapsed < -kDueAfterMinutes * kMillisecondsPerMinute;
    } catch (const std::exception& error) {
        logFailure(QLatin1String("Error checking if should show lock screen: "), error);
        // No stored time, a time out of range, or a failing store all show the lock screen.
        return true;
    }
}

std::optional<QDateTime> LockService::getLastUnlockTime()
{
    try {
        const std::optional<qint64> last = lastUnlockMilliseconds();
        if (!last)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(*last);
    } catch (const std::exception& error) {
        logFailure(QLatin1String("Error getting last unlock time: "), error);
        return std::nullopt;
    }
}

void LockService::resetUnlockTimer()
{
    updateLastUnlockTime();
}

void LockService::lockApp()
{
    // The flag is set and the signal sent before the time is stored, so the direct handler in
    // lockStateStream drops the vault key even when the store write fails.
    g_locked = true;
    emit lockStateStream()->lockStateChanged(true);
    try {
        const qint64 now = Platform::clock().now().toMSecsSinceEpoch();
        Platform::keyValueStore().setInteger(kLastUnlockTimeKey, now - kLockByHandSetBackMilliseconds);
    } catch (const std::exception& error) {
        logFailure(QLatin1String("Error locking app: "), error);
    }
}

void LockService::notifyUnlocked()
{
    // Only the in-memory flag changes; the unlock time is stored by setLockPassword,
    // verifyPassword and the biometric check.
    g_locked = false;
    emit lockStateStream()->lockStateChanged(false);
}

bool LockService::isLocked()
{
    return g_locked;
}

bool LockService::isUnlockRequired()
{
    // Without a passcode no unlock is required, even after lockApp; Unknown always requires one.
    switch (setupState()) {
    case Setup::NotSetUp:
        return false;
    case Setup::Unknown:
        return true;
    case Setup::SetUp:
        break;
    }
    if (g_locked)
        return true;
    // With auto-lock off, only a lock by hand requires the passcode.
    if (!loadSecuritySettings().autoLock())
        return false;
    return shouldShowLockScreen();
}

bool LockService::isBiometricAvailable()
{
    try {
        const Biometrics& biometrics = Platform::biometrics();
        // Only fingerprint, strong or face enrolment counts; any other kind alone leaves
        // biometrics unavailable.
        if (!biometrics.canCheckBiometrics() || !biometrics.isDeviceSupported())
            return false;
        const QList<BiometricKind> enrolled = biometrics.enrolledKinds();
        return enrolled.contains(BiometricKind::Fingerprint) || enrolled.contains(BiometricKind::Strong) ||
               enrolled.contains(BiometricKind::Face);
    } catch (const std::exception& error) {
        logFailure(QLatin1String("Error checking biometric availability: "), error);
        return false;
    }
}

bool LockService::isBiometricUnlockEnabled()
{
    return loadSecuritySettings().biometricUnlock();
}

void LockService::authenticateWithBiometrics(const QString& reason, AsyncReply<bool> reply)
{
    if (!isBiometricAvailable()) {
        reply(false);
        return;
    }
    BiometricPromptOptions options;
    options.biometricOnly = true;
    options.useErrorDialogs = true;
    options.stickyAuth = true;
    options.sensitiveTransaction = true;

    // A facility that answers twice, or answers and then throws, still gives the caller one answer.
    auto answered = std::make_shared<bool>(false);
    auto finish = [reply, answered](bool passed) {
        if (*answered)
            return;
        *answered = true;
        // A passed check stores the unlock time before the caller hears of it.
        if (passed)
            updateLastUnlockTime();
        reply(passed);
    };
    try {
        // The unlock time is stored even when the caller has gone in the meantime.
        Platform::biometrics().authenticate(reason, options,
                                            AsyncReply<BiometricOutcome>(nullptr, [finish](BiometricOutcome outcome) {
                                                // Error and TimedOut are only logged; every outcome
                                                // other than Authenticated answers false.
                                                if (outcome == BiometricOutcome::Error)
                                                    logFailure(QLatin1String("Biometric authentication error: "),
                                                               QStringLiteral("the facility reported a failure"));
                                                if (outcome == BiometricOutcome::TimedOut)
                                                    logFailure(QLatin1String("Biometric authentication timeout: "),
                                                               QStringLiteral("the facility did not answer in time"));
                                                finish(outcome == BiometricOutcome::Authenticated);
                                            }));
    } catch (const std::exception& error) {
        logFailure(QLatin1String("Biometric authentication error: "), error);
        finish(false);
    } catch (...) {
        logFailure(QLatin1String("Biometric authentication error: "), QStringLiteral("unknown failure"));
        finish(false);
    }
}

void LockService::cancelBiometricAuthentication()
{
    try {
        Platform::biometrics().cancelAuthentication();
    } catch (const std::exception& error) {
        logFailure(QLatin1String("Error cancelling biometric authentication: "), error);
    }
}

LockStateStream* LockService::lockStateStream()
{
    // Created on first call, so the key-dropping connection below is made before any connection
    // that obtains the stream through this function.
    static LockStateStream stream;
    // Nothing is decrypted behind the lock: every lock drops the vault key held for the session,
    // before any listener hears of it.
    static const QMetaObject::Connection forgetVaultKeyOnLock =
        QObject::connect(&stream, &LockStateStream::lockStateChanged, [](bool locked) {
            // Unlocks leave the key alone; the hook runs before the key is forgotten.
            if (!locked)
                return;
            if (beforeKeyForgotten())
                beforeKeyForgotten()();
            EncryptionService::forgetVaultKey();
        });
    return &stream;
}

void LockService::setBeforeKeyForgotten(std::function<void()> finish)
{
    // Replaces any earlier hook; an empty function turns it off, since the handler checks it
    // before calling.
    beforeKeyForgotten() = std::move(finish);
}

QMetaObject::Connection LockService::listenToLockState(QObject* context, std::function<void(bool locked)> handler)
{
    // Queued, so the handler runs later in the context object's thread, after the key-dropping
    // handler, and Qt drops it when the context is destroyed.
    return QObject::connect(lockStateStream(), &LockStateStream::lockStateChanged, context, std::move(handler),
                            Qt::QueuedConnection);
}
