#pragma once

#include "core/crypto/secret_buffer.h"

#include <QString>

// What an import must ask before it merges a file: a file that carries the exporting device's
// lock passcode (`app.encryptedPassCode`) is merged only after the user types that passcode.
class ImportPasscodeCheck
{
public:
    enum class Verdict {
        // Not JSON (or nested too deep), not an object, or no passcode in it: the merge decides what
        // the file is.
        NothingToCheck,
        // A passcode is in the file, but no app secret is configured to open it.
        AppSecretMissing,
        // The passcode does not open under this installation's app secret, or opens to bytes that
        // are not UTF-8 text.
        DecryptionFailed,
        // The user must type the passcode held in `expectedPasscode`.
        PasscodeRequired,
    };

    static ImportPasscodeCheck inspect(const QString& text);

    Verdict verdict() const { return m_verdict; }
    // The exporting device's passcode (UTF-8) for PasscodeRequired; empty otherwise.
    SecretBuffer takeExpectedPasscode() { return std::move(m_expectedPasscode); }

private:
    explicit ImportPasscodeCheck(Verdict verdict, SecretBuffer expected = {})
        : m_verdict(verdict), m_expectedPasscode(std::move(expected))
    {
    }

    Verdict m_verdict;
    SecretBuffer m_expectedPasscode;
};
