#pragma once

#include "core/lock/lock_service.h"
#include "core/settings/settings_storage.h"
#include "core/settings/settings_vo.h"
#include "fake_biometrics.h"
#include "platform/platform.h"
#include "platform_fixture.h"

#include <QTest>

// In-memory facilities with a biometric reader, and the lock's process-wide flag cleared, so
// every test starts from an unlocked app without a passcode. The lock's keys go to the key-value
// store installed, which a test may replace by the real one.
struct LockFixture
{
    static inline const QString kPasscode = QStringLiteral("246810");

    PlatformFixture platform;
    FakeBiometrics& biometrics = FakeBiometrics::install();

    LockFixture()
    {
        LockService::notifyUnlocked();
        // The unlock announced above must not reach listeners that the test creates.
        QCoreApplication::processEvents();
    }
    ~LockFixture() { LockService::notifyUnlocked(); }
    LockFixture(const LockFixture&) = delete;
    LockFixture& operator=(const LockFixture&) = delete;

    void storePasscode(const QString& passcode = kPasscode)
    {
        platform.secureStore().write(QStringLiteral("app_lock_password"), passcode.toLatin1());
        Platform::keyValueStore().setBool(QStringLiteral("app_lock_setup_complete"), true);
    }
    bool hasStoredPasscode() { return platform.secureStore().read(QStringLiteral("app_lock_password")).has_value(); }

    // The last unlock the given number of milliseconds before the fake clock's now.
    void setLastUnlockAgo(qint64 milliseconds)
    {
        Platform::keyValueStore().setInteger(QStringLiteral("app_last_unlock_time"),
                                             platform.clock().now().toMSecsSinceEpoch() - milliseconds);
    }
    std::optional<qint64> lastUnlockAgo()
    {
        const auto stored = Platform::keyValueStore().integer(QStringLiteral("app_last_unlock_time"));
        if (!stored)
            return std::nullopt;
        return platform.clock().now().toMSecsSinceEpoch() - *stored;
    }

    void setSecurity(bool autoLock, bool biometricUnlock = true)
    {
        SettingsStorage::save(SettingsVO::defaults().copyWith(
            {.security = SecuritySettings().copyWith({.biometricUnlock = biometricUnlock, .autoLock = autoLock})}));
    }

    void enrolFingerprint() { biometrics.setEnrolled({BiometricKind::Fingerprint}); }
};

constexpr qint64 kMinute = 60 * 1000;
