#pragma once

#include "platform/biometrics.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

// One fingerprint check on one fprintd device: claim it for the calling user, verify against any
// enrolled finger, stop and release. `finished` comes exactly once, after the device has been
// released (or was never claimed), so a new check can claim the device at once. A check that is
// destroyed early still asks fprintd to stop and release.
class FprintdVerification : public QObject
{
    Q_OBJECT

public:
    FprintdVerification(const QDBusConnection& bus, const QString& devicePath, QObject* parent = nullptr);
    ~FprintdVerification() override;

    void start();
    // Ends the check with `Cancelled` unless its outcome is already known.
    void cancel();

signals:
    void finished(BiometricOutcome outcome);

private slots:
    void onVerifyStatus(const QString& result, bool done);
    void onServiceGone();

private:
    enum class Step { Idle, Claiming, Starting, Verifying, Stopping, Releasing, Done };
    using ReplyHandler = void (FprintdVerification::*)(QDBusPendingCallWatcher& reply);

    void callDevice(const QString& method, const QVariantList& arguments, ReplyHandler handler);
    void onClaimed(QDBusPendingCallWatcher& reply);
    void onVerifyStarted(QDBusPendingCallWatcher& reply);
    void onVerifyStopped(QDBusPendingCallWatcher& reply);
    void onReleased(QDBusPendingCallWatcher& reply);

    void stopVerifying(BiometricOutcome outcome);
    void release(BiometricOutcome outcome);
    void finish();
    bool subscribe();
    void unsubscribe();

    QDBusConnection m_bus;
    QString m_devicePath;
    QDBusServiceWatcher m_serviceWatcher;
    Step m_step = Step::Idle;
    BiometricOutcome m_outcome = BiometricOutcome::Error;
    bool m_cancelRequested = false;
    bool m_subscribed = false;
};
