/*
 * Checks LockService against a LockFixture whose platform gives key-value and secure stores that
 * can be made to fail, a clock that can be advanced, and scripted biometrics. The tests cover
 * setting and checking the passcode, the setup flag, the five-minute rule, locks by hand with
 * their queued events and the session's vault key, and biometric prompts. Most expectations read
 * the stored keys back directly, so they check what the service wrote as well as what it returned.
 * Store failures are switched on per test and must end in a refusal or a locked state.
 */
#include "core/crypto/encryption_service.h"
#include "lock_fixture.h"
#include "test_program.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>

namespace test_lock_service {

namespace {

// The keys the service writes, read back by the tests: the passcode from the secure store, the
// setup flag and last unlock time from the key-value store.
const QString kPasswordKey = QStringLiteral("app_lock_password");
const QString kSetupKey = QStringLiteral("app_lock_setup_complete");
const QString kLastUnlockKey = QStringLiteral("app_last_unlock_time");

// Passcodes reach the service as UTF-8 bytes, so six Arabic-Indic digits arrive as twelve bytes
// while "987654" arrives as six.
QByteArray bytes(const QString& text)
{
    return text.toUtf8();
}

// Collects the lock-state events that reach a listener.
struct LockEvents
{
    // Each delivered event is appended in order, true for a lock and false for an unlock.
    QObject context;
    QList<bool> events;

    // The listener is registered when this is built, so an instance made after a lock misses that
    // lock, as lockAppLocksAtOnceAndSetsTheTimeBack shows.
    LockEvents()
    {
        LockService::listenToLockState(&context, [this](bool locked) { events.append(locked); });
    }
};

} // namespace

} // namespace test_lock_service

// Registered so fiveMinuteRule can carry an absent time, meaning never unlocked, in a data column.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace test_lock_service {

class TestLockService : public QObject
{
    Q_OBJECT

private slots:
    // The diagnostics that the biometric cases expect are debug lines of the lock's category.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("quillbox.lock.debug=true")); }

    // Only six ASCII digits pass; digits of other scripts and fullwidth forms fail even though
    // they are decimal digits, as do lengths five and seven.
    void setLockPasswordTakesSixAsciiDigitsOnly_data()
    {
        QTest::addColumn<QString>("passcode");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("six zeros") << QStringLiteral("000000") << true;
        QTest::newRow("six digits") << QStringLiteral("987654") << true;
        QTest::newRow("five digits") << QStringLiteral("12345") << false;
        QTest::newRow("seven digits") << QStringLiteral("1234567") << false;
        QTest::newRow("a letter") << QStringLiteral("12a456") << false;
        QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662\u0663\u0664\u0665\u0666") << false;
        QTest::newRow("fullwidth digits") << QStringLiteral("\uff11\uff12\uff13\uff14\uff15\uff16") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void setLockPasswordTakesSixAsciiDigitsOnly()
    {
        QFETCH(QString, passcode);
        QFETCH(bool, accepted);
        LockFixture lock;

        QCOMPARE(LockService::setLockPassword(bytes(passcode)), accepted);

        QCOMPARE(lock.hasStoredPasscode(), accepted);
        // boolean gives no value for an absent key, so a refused passcode must leave the flag
        // unwritten, not false; an accepted one also counts as an unlock at once.
        QCOMPARE(lock.platform.keyValueStore().boolean(kSetupKey), accepted ? std::optional(true) : std::nullopt);
        QCOMPARE(lock.lastUnlockAgo(), accepted ? std::optional<qint64>(0) : std::nullopt);
        if (accepted)
            QCOMPARE(*lock.platform.secureStore().read(kPasswordKey), bytes(passcode));
    }

    void setLockPasswordReportsStoreFailures()
    {
        {
            // With secure writes failing, the call fails and the setup flag is never written.
            LockFixture lock;
            lock.platform.secureStore().setFailingWrites(true);
            QVERIFY(!LockService::setLockPassword("123456"));
            QVERIFY(!lock.platform.keyValueStore().contains(kSetupKey));
        }
        {
            LockFixture lock;
            // Here only the key-value store fails, while the passcode still reaches the secure
            // store.
            lock.platform.keyValueStore().setFailingWrites(true);
            QVERIFY(!LockService::setLockPassword("123456"));
            // The steps that ran stay done.
            QVERIFY(lock.hasStoredPasscode());
        }
    }

    void verifyPasswordMatchesOnlyTheStoredPasscode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("matches");
        QTest::newRow("nothing stored") << QString() << QStringLiteral("123456") << false;
        QTest::newRow("right") << QStringLiteral("123456") << QStringLiteral("123456") << true;
        QTest::newRow("wrong") << QStringLiteral("123456") << QStringLiteral("123457") << false;
        QTest::newRow("prefix") << QStringLiteral("123456") << QStringLiteral("12345") << false;
        QTest::newRow("longer") << QStringLiteral("123456") << QStringLiteral("1234567") << false;
        QTest::newRow("empty given") << QStringLiteral("123456") << QString() << false;
    }

    void verifyPasswordMatchesOnlyTheStoredPasscode()
    {
        QFETCH(QString, stored);
        QFETCH(QString, given);
        QFETCH(bool, matches);
        LockFixture lock;
        // An empty stored column means nothing is written at all; an empty value in the store is
        // its own case below.
        if (!stored.isEmpty())
            lock.storePasscode(stored);

        QCOMPARE(LockService::verifyPassword(bytes(given)), matches);
        // Only a match counts as an unlock.
        QCOMPARE(lock.lastUnlockAgo(), matches ? std::optional<qint64>(0) : std::nullopt);
    }

    // An empty value counts as no passcode: an empty entry does not match it, and the setup state
    // is NotSetUp rather than Unknown.
    void anEmptyStoredPasscodeCountsAsNone()
    {
        LockFixture lock;
        lock.platform.secureStore().write(kPasswordKey, QByteArray());
        QVERIFY(!LockService::verifyPassword(QByteArrayView()));
        QVERIFY(!LockService::hasPassword());
        QVERIFY(!LockService::getStoredPasscode());
        QCOMPARE(LockService::setupState(), LockService::Setup::NotSetUp);
    }

    // The last unlock is just now, so only the unreadable store makes an unlock required; Unknown
    // keeps the failure from passing as a vault with no lock.
    void aSecureStoreFailureIsNeitherAMatchNorAMissingLock()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.setLastUnlockAgo(0);
        lock.platform.secureStore().setFailingReads(true);

        QVERIFY(!LockService::verifyPassword(bytes(LockFixture::kPasscode)));
        QVERIFY(!LockService::hasPassword());
        QVERIFY(!LockService::getStoredPasscode());
        QCOMPARE(LockService::setupState(), LockService::Setup::Unknown);
        QVERIFY(LockService::isUnlockRequired());
    }

    // storePasscode with no argument stores the fixture's passcode, whose digits are checked here.
    void getStoredPasscodeGivesTheDigits()
    {
        LockFixture lock;
        QVERIFY(!LockService::getStoredPasscode());
        lock.storePasscode();
        const std::optional<SecretBuffer> stored = LockService::getStoredPasscode();
        QVERIFY(stored);
        QCOMPARE(stored->view(), QByteArrayView("246810"));
    }

    // Reading the setup state with a passcode present writes the flag as true, both when it is
    // absent and when it holds false.
    void setupCompleteFlagIsHealedFromAStoredPasscode()
    {
        LockFixture lock;
        lock.platform.secureStore().write(kPasswordKey, "123456");
        QVERIFY(LockService::isLockSetupComplete());
        QCOMPARE(lock.platform.keyValueStore().boolean(kSetupKey), std::optional(true));

        lock.platform.keyValueStore().setBool(kSetupKey, false);
        QCOMPARE(LockService::setupState(), LockService::Setup::SetUp);
        QCOMPARE(lock.platform.keyValueStore().boolean(kSetupKey), std::optional(true));
    }

    void clearLockPasswordRemovesTheLockButKeepsTheUnlockTime()
    {
        LockFixture lock;
        QVERIFY(LockService::setLockPassword("123456"));
        // Ten minutes after setup, so the unchanged unlock time reads as ten minutes ago.
        lock.platform.clock().advance(10 * kMinute);

        QVERIFY(LockService::clearLockPassword());

        QVERIFY(!LockService::hasPassword());
        QVERIFY(!LockService::isLockSetupComplete());
        QVERIFY(!LockService::isUnlockRequired());
        QCOMPARE(LockService::setupState(), LockService::Setup::NotSetUp);
        QCOMPARE(lock.lastUnlockAgo(), std::optional<qint64>(10 * kMinute));

        // A clear that cannot write to the secure store reports failure.
        lock.platform.secureStore().setFailingWrites(true);
        QVERIFY(!LockService::clearLockPassword());
    }

    // ago is in milliseconds before the clock's now, and negative values put the last unlock ahead
    // of the clock. The rule is due from exactly five minutes, allows up to exactly five minutes
    // ahead, and is due beyond that or with no recorded unlock.
    void fiveMinuteRule_data()
    {
        QTest::addColumn<std::optional<qint64>>("ago");
        QTest::addColumn<bool>("due");
        QTest::newRow("never unlocked") << std::optional<qint64>() << true;
        QTest::newRow("just now") << std::optional<qint64>(0) << false;
        QTest::newRow("4 min 59 s") << std::optional<qint64>(5 * kMinute - 1000) << false;
        QTest::newRow("4 min 59.999 s") << std::optional<qint64>(5 * kMinute - 1) << false;
        QTest::newRow("exactly 5 min") << std::optional<qint64>(5 * kMinute) << true;
        QTest::newRow("an hour") << std::optional<qint64>(60 * kMinute) << true;
        QTest::newRow("1 min ahead") << std::optional<qint64>(-kMinute) << false;
        QTest::newRow("exactly 5 min ahead") << std::optional<qint64>(-5 * kMinute) << false;
        QTest::newRow("5 min 1 s ahead") << std::optional<qint64>(-5 * kMinute - 1000) << true;
        QTest::newRow("a year ahead") << std::optional<qint64>(-365LL * 24 * 60 * kMinute) << true;
    }

    void fiveMinuteRule()
    {
        QFETCH(std::optional<qint64>, ago);
        QFETCH(bool, due);
        LockFixture lock;
        if (ago)
            lock.setLastUnlockAgo(*ago);

        QCOMPARE(LockService::shouldShowLockScreen(), due);
        // A time is reported exactly when one was stored, wherever it lies relative to now.
        QCOMPARE(LockService::getLastUnlockTime().has_value(), ago.has_value());
    }

    // The integers at both ends of qint64 lie outside what a date can hold, and a failing read
    // gives no value; all three count as due.
    void anUnreadableUnlockTimeIsDue_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<bool>("failingStore");
        QTest::newRow("beyond the date range") << std::numeric_limits<qint64>::max() << false;
        QTest::newRow("before the date range") << std::numeric_limits<qint64>::min() << false;
        QTest::newRow("store fails") << qint64(0) << true;
    }

    void anUnreadableUnlockTimeIsDue()
    {
        QFETCH(qint64, stored);
        QFETCH(bool, failingStore);
        LockFixture lock;
        lock.platform.keyValueStore().setInteger(kLastUnlockKey, stored);
        lock.platform.keyValueStore().setFailingReads(failingStore);

        QVERIFY(LockService::shouldShowLockScreen());
        QVERIFY(!LockService::getLastUnlockTime());
    }

    void lastUnlockTimeIsTheStoredMoment()
    {
        LockFixture lock;
        lock.setLastUnlockAgo(90 * 1000);
        // ago is in milliseconds: 90 * 1000 back is 90 seconds before now.
        QCOMPARE(LockService::getLastUnlockTime(), lock.platform.clock().now().addSecs(-90));
    }

    // The rows show a passcode is needed for any lock; with one, a lock by hand requires an
    // unlock, and otherwise only auto-lock with five minutes passed does.
    void isUnlockRequired_data()
    {
        QTest::addColumn<bool>("passcode");
        QTest::addColumn<bool>("autoLock");
        QTest::addColumn<qint64>("ago");
        QTest::addColumn<bool>("lockedByHand");
        QTest::addColumn<bool>("required");
        QTest::newRow("no passcode") << false << true << 60 * kMinute << false << false;
        QTest::newRow("no passcode, locked by hand") << false << true << 0LL << true << false;
        QTest::newRow("fresh unlock") << true << true << 4 * kMinute << false << false;
        QTest::newRow("five minutes") << true << true << 5 * kMinute << false << true;
        QTest::newRow("auto-lock off, long ago") << true << false << 60 * kMinute << false << false;
        QTest::newRow("auto-lock off, locked by hand") << true << false << 0LL << true << true;
        QTest::newRow("locked by hand, fresh unlock") << true << true << 0LL << true << true;
    }

    void isUnlockRequired()
    {
        QFETCH(bool, passcode);
        QFETCH(bool, autoLock);
        QFETCH(qint64, ago);
        QFETCH(bool, lockedByHand);
        QFETCH(bool, required);
        LockFixture lock;
        if (passcode)
            lock.storePasscode();
        lock.setSecurity(autoLock);
        // lockApp sets the unlock time back itself, so the time is set after it to keep the row's
        // value.
        if (lockedByHand)
            LockService::lockApp();
        lock.setLastUnlockAgo(ago);

        QCOMPARE(LockService::isUnlockRequired(), required);
    }

    // Setting the passcode counts as an unlock at that moment; the unlock is required one
    // millisecond after 5 * kMinute - 1, at exactly five minutes.
    void unlockRequiredFiveMinutesAfterSetup()
    {
        LockFixture lock;
        QVERIFY(LockService::setLockPassword("123456"));
        QVERIFY(!LockService::isUnlockRequired());
        lock.platform.clock().advance(5 * kMinute - 1);
        QVERIFY(!LockService::isUnlockRequired());
        lock.platform.clock().advance(1);
        QVERIFY(LockService::isUnlockRequired());
    }

    void unreadableSettingsCountAsTheDefaults()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.setLastUnlockAgo(10 * kMinute);
        // Settings text that is not JSON falls back to defaults with biometric unlock and
        // auto-lock on, which the ten-minute-old unlock makes due.
        lock.platform.keyValueStore().setString(SettingsStorage::currentKey(), QStringLiteral("{not json"));

        QVERIFY(LockService::isBiometricUnlockEnabled());
        QVERIFY(LockService::isUnlockRequired());
    }

    void lockAppLocksAtOnceAndSetsTheTimeBack()
    {
        LockFixture lock;
        lock.storePasscode();
        // Auto-lock is off and the unlock is fresh, so neither the setting nor the time would
        // lock; the lock comes from lockApp alone.
        lock.setSecurity(false);
        lock.setLastUnlockAgo(0);
        LockEvents before;

        LockService::lockApp();

        QVERIFY(LockService::isLocked());
        // lockApp moves the stored unlock ten minutes back, past the five-minute rule.
        QCOMPARE(lock.lastUnlockAgo(), std::optional<qint64>(10 * kMinute));
        QVERIFY(LockService::shouldShowLockScreen());
        // Delivered after the current step, and only to listeners that were there.
        QVERIFY(before.events.isEmpty());
        LockEvents after;
        QCoreApplication::processEvents();
        QCOMPARE(before.events, QList<bool>{true});
        QVERIFY(after.events.isEmpty());

        // The unlock reaches both listeners, since after exists by now.
        LockService::notifyUnlocked();
        QVERIFY(!LockService::isLocked());
        QVERIFY(!LockService::isUnlockRequired());
        QCoreApplication::processEvents();
        QCOMPARE(before.events, (QList<bool>{true, false}));
        QCOMPARE(after.events, QList<bool>{false});
    }

    void aLockDropsTheVaultKeyOfTheSession()
    {
        LockFixture lock;
        const QString encrypted = EncryptionService::encryptPassword(QStringLiteral("hunter2"));
        const int reads = lock.platform.secureStore().readCount();
        // Encrypting left the key held, so this decrypt reads nothing from the secure store; after
        // the lock, one decrypt reads it once.
        EncryptionService::decryptPassword(encrypted);
        QCOMPARE(lock.platform.secureStore().readCount(), reads);

        LockService::lockApp();
        QCOMPARE(EncryptionService::decryptPassword(encrypted).view(), QByteArrayView("hunter2"));
        QCOMPARE(lock.platform.secureStore().readCount(), reads + 1);

        // The unlock starts a session that holds the key again.
        LockService::notifyUnlocked();
        EncryptionService::decryptPassword(encrypted);
        QCOMPARE(lock.platform.secureStore().readCount(), reads + 1);
    }

    void lockAppHoldsWhenTheTimeCannotBeStored()
    {
        LockFixture lock;
        lock.storePasscode();
        lock.setLastUnlockAgo(0);
        LockEvents events;
        // With the unlock time unwritable, the lock still holds and its event is still sent.
        lock.platform.keyValueStore().setFailingWrites(true);

        LockService::lockApp();

        QVERIFY(LockService::isLocked());
        QVERIFY(LockService::isUnlockRequired());
        QCoreApplication::processEvents();
        QCOMPARE(events.events, QList<bool>{true});
    }

    void biometricAvailability_data()
    {
        QTest::addColumn<QList<BiometricKind>>("enrolled");
        QTest::addColumn<bool>("canCheck");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("available");
        using K = BiometricKind;
        QTest::newRow("fingerprint") << QList<K>{K::Fingerprint} << true << true << true;
        QTest::newRow("strong") << QList<K>{K::Strong} << true << true << true;
        QTest::newRow("face") << QList<K>{K::Face} << true << true << true;
        QTest::newRow("weak and iris only") << QList<K>{K::Weak, K::Iris} << true << true << false;
        QTest::newRow("weak and face") << QList<K>{K::Weak, K::Face} << true << true << true;
        QTest::newRow("nothing enrolled") << QList<K>{} << true << true << false;
        QTest::newRow("cannot check") << QList<K>{K::Fingerprint} << false << true << false;
        QTest::newRow("device unsupported") << QList<K>{K::Fingerprint} << true << false << false;
    }

    void biometricAvailability()
    {
        QFETCH(QList<BiometricKind>, enrolled);
        QFETCH(bool, canCheck);
        QFETCH(bool, supported);
        QFETCH(bool, available);
        LockFixture lock;
        lock.biometrics.setEnrolled(enrolled);
        lock.biometrics.setCanCheck(canCheck);
        lock.biometrics.setDeviceSupported(supported);

        QCOMPARE(LockService::isBiometricAvailable(), available);

        // Starts true so a delivered false is seen; an unavailable check answers false without
        // showing a prompt. QTRY waits because the answer may come later.
        bool answer = true;
        LockService::authenticateWithBiometrics(QStringLiteral("reason"),
                                                AsyncReply<bool>(nullptr, [&](bool passed) { answer = passed; }));
        QTRY_COMPARE(lock.biometrics.promptCount(), available ? 1 : 0);
        QTRY_VERIFY(!answer);
    }

    // Only Error and TimedOut log a debug line, which initTestCase makes visible; the other
    // outcomes answer quietly.
    void biometricCheck_data()
    {
        QTest::addColumn<BiometricOutcome>("outcome");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QString>("diagnostic");
        QTest::newRow("authenticated") << BiometricOutcome::Authenticated << true << QString();
        QTest::newRow("failed") << BiometricOutcome::Failed << false << QString();
        QTest::newRow("cancelled") << BiometricOutcome::Cancelled << false << QString();
        QTest::newRow("not available") << BiometricOutcome::NotAvailable << false << QString();
        QTest::newRow("error") << BiometricOutcome::Error << false
                               << QStringLiteral("Biometric authentication error: ");
        QTest::newRow("timed out") << BiometricOutcome::TimedOut << false
                                   << QStringLiteral("Biometric authentication timeout: ");
    }

    void biometricCheck()
    {
        QFETCH(BiometricOutcome, outcome);
        QFETCH(bool, passed);
        QFETCH(QString, diagnostic);
        // The expected debug line is matched from its start, with the prefix escaped, since
        // details follow it.
        if (!diagnostic.isEmpty())
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(diagnostic)));
        LockFixture lock;
        lock.enrolFingerprint();
        lock.biometrics.scriptOutcome(outcome);

        // Empty until answered, so a missing answer differs from a false one.
        std::optional<bool> answer;
        LockService::authenticateWithBiometrics(QStringLiteral("Authenticate to access your vault"),
                                                AsyncReply<bool>(nullptr, [&](bool result) { answer = result; }));

        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, passed);
        // Only a passed check records an unlock.
        QCOMPARE(lock.lastUnlockAgo(), passed ? std::optional<qint64>(0) : std::nullopt);
        QCOMPARE(lock.biometrics.lastReason(), QStringLiteral("Authenticate to access your vault"));
        // Every outcome is prompted with these four options set.
        const BiometricPromptOptions& options = lock.biometrics.lastOptions();
        QVERIFY(options.biometricOnly);
        QVERIFY(options.useErrorDialogs);
        QVERIFY(options.stickyAuth);
        QVERIFY(options.sensitiveTransaction);
    }

    void aFailingBiometricFacilityAnswersFalse()
    {
        LockFixture lock;
        lock.enrolFingerprint();
        lock.biometrics.setPromptThrows(true);
        int answers = 0;
        bool answer = true;
        // A throwing prompt is answered exactly once, at once, with false; answers counts the
        // calls.
        LockService::authenticateWithBiometrics(QStringLiteral("r"), AsyncReply<bool>(nullptr, [&](bool passed) {
                                                    ++answers;
                                                    answer = passed;
                                                }));
        QCOMPARE(answers, 1);
        QVERIFY(!answer);

        // An availability query that throws also counts as not available.
        lock.biometrics.setThrowing(true);
        QVERIFY(!LockService::isBiometricAvailable());
    }

    void aPassedCheckCountsEvenWhenTheCallerIsGone()
    {
        LockFixture lock;
        lock.enrolFingerprint();
        lock.biometrics.setHoldPrompts(true);
        bool called = false;
        {
            // The caller is destroyed before the prompt is answered.
            QObject caller;
            LockService::authenticateWithBiometrics(QStringLiteral("r"),
                                                    AsyncReply<bool>(&caller, [&](bool) { called = true; }));
        }
        // The callback is skipped for the gone caller, yet the pass is still stored as an unlock.
        lock.biometrics.answerPrompt(BiometricOutcome::Authenticated);
        QVERIFY(!called);
        QCOMPARE(lock.lastUnlockAgo(), std::optional<qint64>(0));
    }
};

} // namespace test_lock_service

// The Q_OBJECT class is defined here, so its moc output is included after.
QUILLBOX_TEST_GUILESS_MAIN(test_lock_service::TestLockService)
#include "test_lock_service.moc"
