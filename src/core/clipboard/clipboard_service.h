#pragma once

#include "core/crypto/secret_buffer.h"

#include <QString>
#include <chrono>
#include <optional>

// The only way a secret reaches the clipboard. Every copy is marked secret, so clipboard managers
// keep it out of their history, and can arm a wipe: after 30 seconds the clipboard is overwritten
// with random text and then emptied, but only while it still holds the copied secret. At most one
// wipe is pending; every copy cancels the previous one. Only a digest of the secret is kept.
//
// The wipe runs on a QTimer, so it needs the Qt event loop and the platform clipboard to be alive
// when it fires; call flushPendingWipe() before either goes away.
class ClipboardService
{
public:
    // Answers whether the wipe was armed: when forced, or while the auto-clear setting is on.
    // Clipboard failures pass on; the previous wipe is then cancelled and none is armed.
    static bool copySecret(const QString& text, bool forceAutoClear = false);
    // For one-time codes and authenticator secrets: the wipe is always armed.
    static bool copyPassword(const QString& text);
    // For decrypted vault passwords: copySecret() without forcing, of the bytes as strict UTF-8.
    // The bytes are zeroed on every path; invalid UTF-8 throws InvalidUtf8Error before the
    // clipboard or the pending wipe is touched.
    static bool copyPasswordBytes(SecretBuffer& passwordUtf8);

    // Runs a pending wipe at once. An orderly quit calls it: the user was told the clipboard will
    // be cleared, and the timer would not outlive the process.
    static void flushPendingWipe();
    static bool hasPendingWipe();
    // How long the pending wipe has still to wait; none while no wipe is pending.
    static std::optional<std::chrono::milliseconds> timeToWipe();

    // 30 seconds unless a test shortens it.
    static void setWipeDelay(std::chrono::milliseconds delay);
};
