/*
 * Fakes the platform's biometrics in memory: the query methods return fields a test sets, and
 * authenticate() answers from a queue of scripted outcomes, either on the next event-loop turn or
 * later, when a test answers a held prompt itself.
 */
#include "fake_biometrics.h"

#include "platform/platform.h"
#include "platform/platform_error.h"

#include <QTimer>

FakeBiometrics& FakeBiometrics::install()
{
    auto fake = std::make_unique<FakeBiometrics>();
    FakeBiometrics& installed = *fake;
    // The platform takes ownership, so the returned reference stays valid only while the platform
    // keeps this fake.
    Platform::setBiometrics(std::move(fake));
    return installed;
}

bool FakeBiometrics::canCheckBiometrics() const
{
    if (m_throwing)
        throw PlatformError("biometric service unreachable (test)");
    return m_canCheck;
}

bool FakeBiometrics::isDeviceSupported() const
{
    if (m_throwing)
        throw PlatformError("biometric service unreachable (test)");
    return m_deviceSupported;
}

QList<BiometricKind> FakeBiometrics::enrolledKinds() const
{
    if (m_throwing)
        throw PlatformError("biometric service unreachable (test)");
    return m_enrolled;
}

void FakeBiometrics::authenticate(const QString& reason, const BiometricPromptOptions& options,
                                  AsyncReply<BiometricOutcome> reply)
{
    // The prompt is counted and recorded before any throw, so a failing prompt still shows up in
    // promptCount() and lastReason().
    ++m_promptCount;
    m_lastReason = reason;
    m_lastOptions = options;
    if (m_throwing || m_promptThrows)
        throw PlatformError("biometric service unreachable (test)");
    if (m_holdPrompts) {
        m_pending = std::move(reply);
        return;
    }
    const BiometricOutcome outcome = m_script.isEmpty() ? BiometricOutcome::Failed : m_script.dequeue();
    // The answer is posted with m_context as context, so it is dropped if the fake is destroyed
    // before the event loop runs it.
    QTimer::singleShot(0, &m_context, [reply, outcome] { reply(outcome); });
}

void FakeBiometrics::cancelAuthentication()
{
    ++m_cancelCount;
    // Only a held prompt is answered here; an answer that is already queued arrives unchanged.
    if (m_pending)
        answerPrompt(BiometricOutcome::Cancelled);
}

void FakeBiometrics::setEnrolled(const QList<BiometricKind>& kinds)
{
    // One list drives both flags, so an empty list turns off checking and support together.
    m_canCheck = !kinds.isEmpty();
    m_deviceSupported = !kinds.isEmpty();
    m_enrolled = kinds;
}

void FakeBiometrics::answerPrompt(BiometricOutcome outcome)
{
    if (!m_pending)
        return;
    // The pending reply is moved out and cleared before it is called, so the callback can open a
    // new held prompt.
    const AsyncReply<BiometricOutcome> reply = std::move(*m_pending);
    m_pending.reset();
    reply(outcome);
}
