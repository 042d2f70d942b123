/*
 * Answers biometric queries and runs fingerprint checks through fprintd over D-Bus. All queries
 * share one cached reader description. It is fetched with blocking calls and refreshed every five
 * seconds, or sooner after a failed check. authenticate runs one FprintdVerification at a time and
 * holds the reply until that verification finishes. Early refusals are answered on a later
 * event-loop turn, so a caller never gets its answer before authenticate returns.
 */
#include "platform/linux/fprintd_biometrics.h"

#include "platform/linux/fprintd_dbus.h"
#include "platform/linux/fprintd_verification.h"

#include <QDBusObjectPath>
#include <QTimer>
#include <utility>

namespace {

// The queries block the UI thread, so fprintd gets little time to answer; a slow answer counts
// as "not available" until the next look.
constexpr int kQueryTimeoutMs = 1000;
// A cached reader description is reused for this long before the queries ask fprintd again.
constexpr qint64 kReaderRecheckMs = 5000;

// Answers that only mean "no fingerprint here": no fprintd, no reader, nothing enrolled.
bool meansNotAvailable(const QString& errorName)
{
    return errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           errorName == QLatin1String("net.reactivated.Fprint.Error.NoSuchDevice") ||
           errorName == QLatin1String("net.reactivated.Fprint.Error.NoEnrolledPrints");
}

} // namespace

FprintdBiometrics::FprintdBiometrics(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus) {}

FprintdBiometrics::~FprintdBiometrics()
{
    // This runs before the members are destroyed, so a running verification cannot finish into a
    // half-destroyed object. When none runs, the pointer is null and nothing happens.
    delete m_verification.data();
}

bool FprintdBiometrics::canCheckBiometrics() const
{
    return reader().fingerEnrolled;
}

bool FprintdBiometrics::isDeviceSupported() const
{
    return !reader().devicePath.isEmpty();
}

QList<BiometricKind> FprintdBiometrics::enrolledKinds() const
{
    if (reader().fingerEnrolled)
        return {BiometricKind::Fingerprint};
    return {};
}

void FprintdBiometrics::authenticate(const QString& reason, const BiometricPromptOptions& options,
                                     AsyncReply<BiometricOutcome> reply)
{
    Q_UNUSED(options)
    if (m_verification) {
        qCWarning(lcFprintd) << "A fingerprint check is already running";
        answerLater(std::move(reply), BiometricOutcome::Error);
        return;
    }
    const Reader& current = reader();
    if (!current.fingerEnrolled) {
        answerLater(std::move(reply), BiometricOutcome::NotAvailable);
        return;
    }
    qCDebug(lcFprintd) << "Fingerprint check requested:" << reason;
    m_reply = std::move(reply);
    m_verification = new FprintdVerification(m_bus, current.devicePath, this);
    connect(m_verification, &FprintdVerification::finished, this, &FprintdBiometrics::onVerificationFinished);
    m_verification->start();
}

void FprintdBiometrics::cancelAuthentication()
{
    if (m_verification)
        m_verification->cancel();
}

const FprintdBiometrics::Reader& FprintdBiometrics::reader() const
{
    // An invalid timer means either no look yet or a forced recheck; otherwise the cache is reused
    // until 5000 ms have passed.
    if (!m_readerAge.isValid() || m_readerAge.hasExpired(kReaderRecheckMs)) {
        m_reader = queryReader();
        m_readerAge.start();
    }
    return m_reader;
}

FprintdBiometrics::Reader FprintdBiometrics::queryReader() const
{
    if (!m_bus.isConnected())
        return {};

    const QDBusMessage device =
        m_bus.call(FprintdDbus::managerCall(QStringLiteral("GetDefaultDevice")), QDBus::Block, kQueryTimeoutMs);
    if (device.type() != QDBusMessage::ReplyMessage) {
        noteQueryFailure(device.errorName());
        return {};
    }
    Reader found;
    found.devicePath = device.arguments().value(0).value<QDBusObjectPath>().path();
    if (found.devicePath.isEmpty())
        return {};

    QDBusMessage listFingers = FprintdDbus::deviceCall(found.devicePath, QStringLiteral("ListEnrolledFingers"));
    listFingers.setArguments({FprintdDbus::kCallingUser});
    const QDBusMessage fingers = m_bus.call(listFingers, QDBus::Block, kQueryTimeoutMs);
    if (fingers.type() != QDBusMessage::ReplyMessage) {
        noteQueryFailure(fingers.errorName());
        // The reader stays known when listing prints fails, so isDeviceSupported is true while
        // canCheckBiometrics is false.
        return found;
    }
    // Older fprintd versions answer an empty list rather than NoEnrolledPrints.
    found.fingerEnrolled = !fingers.arguments().value(0).toStringList().isEmpty();
    // A success clears the logged failure, so the same failure after a recovery is logged again.
    m_lastLoggedFailure.clear();
    return found;
}

void FprintdBiometrics::noteQueryFailure(const QString& errorName) const
{
    // The lock asks often; one line per new kind of failure is enough to diagnose it.
    if (meansNotAvailable(errorName) || errorName == m_lastLoggedFailure)
        return;
    qCWarning(lcFprintd) << "Cannot ask fprintd for a fingerprint reader:" << errorName;
    m_lastLoggedFailure = errorName;
}

void FprintdBiometrics::answerLater(AsyncReply<BiometricOutcome> reply, BiometricOutcome outcome)
{
    // A zero-delay timer bound to this keeps the answer asynchronous, and drops it if this object
    // is gone first.
    QTimer::singleShot(0, this, [reply = std::move(reply), outcome] { reply(outcome); });
}

void FprintdBiometrics::onVerificationFinished(BiometricOutcome outcome)
{
    // deleteLater rather than delete, because this slot runs inside the verification's own
    // finished signal.
    m_verification->deleteLater();
    m_verification = nullptr;
    // A reader that failed may have been unplugged or lost its prints: look again next time.
    if (outcome == BiometricOutcome::Error || outcome == BiometricOutcome::TimedOut)
        m_readerAge.invalidate();
    // The reply is taken out before it is called, so a handler that starts a new check does not
    // have its reply overwritten.
    const AsyncReply<BiometricOutcome> reply = std::exchange(m_reply, {});
    reply(outcome);
}
