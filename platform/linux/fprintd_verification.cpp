#include "platform/linux/fprintd_verification.h"

#include "platform/linux/fprintd_dbus.h"

#include <QDBusPendingCallWatcher>
#include <optional>

namespace {

// The outcome a VerifyStatus result settles, or none while the user may still try again (a scan
// too short, a finger off centre): the reader keeps waiting for the next touch.
std::optional<BiometricOutcome> settledOutcome(const QString& result, bool done)
{
    if (result == QLatin1String("verify-match"))
        return BiometricOutcome::Authenticated;
    if (result == QLatin1String("verify-no-match"))
        return BiometricOutcome::Failed;
    if (done || result == QLatin1String("verify-disconnected") || result == QLatin1String("verify-unknown-error"))
        return BiometricOutcome::Error;
    return std::nullopt;
}

// A call fprintd never answered is a time-out rather than a refusal.
BiometricOutcome failureOf(const QDBusError& error)
{
    return error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout ? BiometricOutcome::TimedOut
                                                                                      : BiometricOutcome::Error;
}

} // namespace

FprintdVerification::FprintdVerification(const QDBusConnection& bus, const QString& devicePath, QObject* parent)
    : QObject(parent), m_bus(bus), m_devicePath(devicePath),
      m_serviceWatcher(FprintdDbus::kService, bus, QDBusServiceWatcher::WatchForUnregistration)
{
    connect(&m_serviceWatcher, &QDBusServiceWatcher::serviceUnregistered, this, &FprintdVerification::onServiceGone);
}

FprintdVerification::~FprintdVerification()
{
    // Nobody waits for the answers any more; fprintd still gets the device back. Messages on one
    // connection arrive in order, so a Release sent while the claim is pending follows the claim.
    if (m_step == Step::Starting || m_step == Step::Verifying)
        m_bus.send(FprintdDbus::deviceCall(m_devicePath, QStringLiteral("VerifyStop")));
    if (m_step == Step::Claiming || m_step == Step::Starting || m_step == Step::Verifying || m_step == Step::Stopping)
        m_bus.send(FprintdDbus::deviceCall(m_devicePath, QStringLiteral("Release")));
    unsubscribe();
}

void FprintdVerification::start()
{
    if (m_step != Step::Idle)
        return;
    m_step = Step::Claiming;
    callDevice(QStringLiteral("Claim"), {FprintdDbus::kCallingUser}, &FprintdVerification::onClaimed);
}

void FprintdVerification::cancel()
{
    switch (m_step) {
    case Step::Claiming:
        m_cancelRequested = true;
        break;
    case Step::Starting:
    case Step::Verifying:
        stopVerifying(BiometricOutcome::Cancelled);
        break;
    case Step::Idle:
    case Step::Stopping:
    case Step::Releasing:
    case Step::Done:
        break;
    }
}

void FprintdVerification::callDevice(const QString& method, const QVariantList& arguments, ReplyHandler handler)
{
    QDBusMessage message = FprintdDbus::deviceCall(m_devicePath, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, handler](QDBusPendingCallWatcher* reply) {
        reply->deleteLater();
        (this->*handler)(*reply);
    });
}

void FprintdVerification::onClaimed(QDBusPendingCallWatcher& reply)
{
    if (m_step != Step::Claiming)
        return;
    if (reply.isError()) {
        qCWarning(lcFprintd) << "Cannot claim the fingerprint reader:" << reply.error().name();
        m_outcome = m_cancelRequested ? BiometricOutcome::Cancelled : failureOf(reply.error());
        finish();
        return;
    }
    if (m_cancelRequested) {
        release(BiometricOutcome::Cancelled);
        return;
    }
    // Listen before starting: the first status may follow the reply to VerifyStart at once.
    if (!subscribe()) {
        qCWarning(lcFprintd) << "Cannot listen to the fingerprint reader's status";
        release(BiometricOutcome::Error);
        return;
    }
    m_step = Step::Starting;
    callDevice(QStringLiteral("VerifyStart"), {QStringLiteral("any")}, &FprintdVerification::onVerifyStarted);
}

void FprintdVerification::onVerifyStarted(QDBusPendingCallWatcher& reply)
{
    // A status or a cancel may already have moved the check on to stopping.
    if (m_step != Step::Starting)
        return;
    if (reply.isError()) {
        qCWarning(lcFprintd) << "Cannot start fingerprint verification:" << reply.error().name();
        release(failureOf(reply.error()));
        return;
    }
    m_step = Step::Verifying;
}

void FprintdVerification::onVerifyStatus(const QString& result, bool done)
{
    if (m_step != Step::Starting && m_step != Step::Verifying)
        return;
    const std::optional<BiometricOutcome> outcome = settledOutcome(result, done);
    if (!outcome)
        return;
    if (*outcome == BiometricOutcome::Error)
        qCWarning(lcFprintd) << "Fingerprint verification failed:" << result;
    stopVerifying(*outcome);
}

void FprintdVerification::stopVerifying(BiometricOutcome outcome)
{
    m_outcome = outcome;
    m_step = Step::Stopping;
    unsubscribe();
    callDevice(QStringLiteral("VerifyStop"), {}, &FprintdVerification::onVerifyStopped);
}

void FprintdVerification::onVerifyStopped(QDBusPendingCallWatcher& reply)
{
    if (m_step != Step::Stopping)
        return;
    // A verification that fprintd had already ended or never started cannot be stopped; the
    // release below is what matters.
    if (reply.isError())
        qCDebug(lcFprintd) << "VerifyStop refused:" << reply.error().name();
    release(m_outcome);
}

void FprintdVerification::release(BiometricOutcome outcome)
{
    m_outcome = outcome;
    m_step = Step::Releasing;
    unsubscribe();
    callDevice(QStringLiteral("Release"), {}, &FprintdVerification::onReleased);
}

void FprintdVerification::onReleased(QDBusPendingCallWatcher& reply)
{
    if (m_step != Step::Releasing)
        return;
    if (reply.isError())
        qCWarning(lcFprintd) << "Cannot release the fingerprint reader:" << reply.error().name();
    finish();
}

void FprintdVerification::onServiceGone()
{
    // fprintd gave up every claim when it left the bus; no answer to a pending call will come.
    switch (m_step) {
    case Step::Claiming:
    case Step::Starting:
    case Step::Verifying:
        qCWarning(lcFprintd) << "fprintd left the bus during fingerprint verification";
        m_outcome = m_cancelRequested ? BiometricOutcome::Cancelled : BiometricOutcome::Error;
        finish();
        break;
    case Step::Stopping:
    case Step::Releasing:
        finish();
        break;
    case Step::Idle:
    case Step::Done:
        break;
    }
}

void FprintdVerification::finish()
{
    m_step = Step::Done;
    unsubscribe();
    emit finished(m_outcome);
}

bool FprintdVerification::subscribe()
{
    // Naming fprintd as the sender matters: any client on the bus may emit a VerifyStatus signal,
    // and only the owner of fprintd's name may decide a check.
    m_subscribed = m_bus.connect(FprintdDbus::kService, m_devicePath, FprintdDbus::kDeviceInterface,
                                 FprintdDbus::kVerifyStatusSignal, this, SLOT(onVerifyStatus(QString, bool)));
    return m_subscribed;
}

void FprintdVerification::unsubscribe()
{
    if (!m_subscribed)
        return;
    m_bus.disconnect(FprintdDbus::kService, m_devicePath, FprintdDbus::kDeviceInterface,
                     FprintdDbus::kVerifyStatusSignal, this, SLOT(onVerifyStatus(QString, bool)));
    m_subscribed = false;
}
