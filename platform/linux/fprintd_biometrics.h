#pragma once

#include "platform/biometrics.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class FprintdVerification;

// Fingerprint checks through fprintd on the system bus. Biometrics count as available only when
// fprintd has a reader and the current user has enrolled at least one finger there; a machine
// without fprintd or without a system bus simply answers "not available", quietly.
//
// fprintd shows nothing on screen, so the prompt is split: the lock screens show their own text
// and a cancel button that calls cancelAuthentication(), while this facility drives the reader.
// The reason is therefore only written to the debug log, and the prompt options have nothing to
// act on: fprintd never falls back to a password, shows no dialogs of its own and keeps a check
// running while the window is in the background.
//
// The queries are answered from one cached look at fprintd, taken with a short time-out and
// renewed at most every few seconds, since the lock asks several of them in a row.
class FprintdBiometrics : public QObject, public Biometrics
{
    Q_OBJECT

public:
    explicit FprintdBiometrics(const QDBusConnection& bus = QDBusConnection::systemBus(), QObject* parent = nullptr);
    ~FprintdBiometrics() override;

    bool canCheckBiometrics() const override;
    bool isDeviceSupported() const override;
    QList<BiometricKind> enrolledKinds() const override;
    // Answers later, always after the reader has been released. A second request while one runs
    // gets `Error` and leaves the running one alone.
    void authenticate(const QString& reason, const BiometricPromptOptions& options,
                      AsyncReply<BiometricOutcome> reply) override;
    void cancelAuthentication() override;

private:
    struct Reader
    {
        QString devicePath; // empty: fprintd has no reader (or is not there)
        bool fingerEnrolled = false;
    };

    const Reader& reader() const;
    Reader queryReader() const;
    void noteQueryFailure(const QString& errorName) const;
    void answerLater(AsyncReply<BiometricOutcome> reply, BiometricOutcome outcome);
    void onVerificationFinished(BiometricOutcome outcome);

    QDBusConnection m_bus;
    mutable Reader m_reader;
    mutable QElapsedTimer m_readerAge;
    mutable QString m_lastLoggedFailure;
    QPointer<FprintdVerification> m_verification;
    AsyncReply<BiometricOutcome> m_reply;
};
