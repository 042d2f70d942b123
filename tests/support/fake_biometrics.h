#pragma once

#include "platform/biometrics.h"

#include <QObject>
#include <QQueue>
#include <optional>

// In-memory biometrics. By default the device has no reader. Prompts answer on the next turn of
// the event loop with the next scripted outcome (Failed once the script is used up), or stay open
// until answerPrompt() while prompts are held. A facility that fails outright can be simulated
// with setThrowing() and setPromptThrows().
class FakeBiometrics : public Biometrics
{
public:
    // Creates a fake and installs it as the platform's biometrics; the registry owns it.
    static FakeBiometrics& install();

    bool canCheckBiometrics() const override;
    bool isDeviceSupported() const override;
    QList<BiometricKind> enrolledKinds() const override;
    void authenticate(const QString& reason, const BiometricPromptOptions& options,
                      AsyncReply<BiometricOutcome> reply) override;
    void cancelAuthentication() override;

    // A supported reader with the given kinds enrolled; an empty list means no reader at all.
    void setEnrolled(const QList<BiometricKind>& kinds);
    void setCanCheck(bool canCheck) { m_canCheck = canCheck; }
    void setDeviceSupported(bool supported) { m_deviceSupported = supported; }
    // Every call fails with a PlatformError.
    void setThrowing(bool throwing) { m_throwing = throwing; }
    // Only the prompt fails with a PlatformError; the queries answer.
    void setPromptThrows(bool throws) { m_promptThrows = throws; }

    void scriptOutcome(BiometricOutcome outcome) { m_script.enqueue(outcome); }
    void setHoldPrompts(bool hold) { m_holdPrompts = hold; }
    bool isPromptOpen() const { return m_pending.has_value(); }
    void answerPrompt(BiometricOutcome outcome);

    int promptCount() const { return m_promptCount; }
    int cancelCount() const { return m_cancelCount; }
    const QString& lastReason() const { return m_lastReason; }
    const BiometricPromptOptions& lastOptions() const { return m_lastOptions; }

private:
    // Scripted answers die with the fake, so none reaches the facilities of a later test.
    QObject m_context;
    bool m_canCheck = false;
    bool m_deviceSupported = false;
    QList<BiometricKind> m_enrolled;
    bool m_throwing = false;
    bool m_promptThrows = false;
    bool m_holdPrompts = false;
    QQueue<BiometricOutcome> m_script;
    std::optional<AsyncReply<BiometricOutcome>> m_pending;
    int m_promptCount = 0;
    int m_cancelCount = 0;
    QString m_lastReason;
    BiometricPromptOptions m_lastOptions;
};
