#pragma once

#include "platform/async_reply.h"

#include <QList>
#include <QString>

enum class BiometricKind { Fingerprint, Strong, Face, Weak, Iris };

struct BiometricPromptOptions
{
    bool biometricOnly = true;
    bool useErrorDialogs = true;
    bool stickyAuth = false;
    bool sensitiveTransaction = true;
};

// TimedOut: the facility gave no answer in time, as opposed to an Error it reported.
enum class BiometricOutcome { Authenticated, Failed, Cancelled, NotAvailable, Error, TimedOut };

// Checking the device owner's biometrics. Queries answer at once; the prompt answers later.
class Biometrics
{
public:
    virtual ~Biometrics() = default;

    virtual bool canCheckBiometrics() const = 0;
    virtual bool isDeviceSupported() const = 0;
    virtual QList<BiometricKind> enrolledKinds() const = 0;
    virtual void authenticate(const QString& reason, const BiometricPromptOptions& options,
                              AsyncReply<BiometricOutcome> reply) = 0;
    virtual void cancelAuthentication() = 0;
};
