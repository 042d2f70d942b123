#pragma once

#include "core/crypto/secret_buffer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <stdexcept>
#include <string>

// Bytes that are not valid UTF-8 were asked to become text. The message never holds the bytes.
class InvalidUtf8Error : public std::runtime_error
{
public:
    InvalidUtf8Error() : std::runtime_error("invalid UTF-8") {}
};

// Operations for handling decrypted secrets as bytes rather than as long-lived strings.
class SecureBytes
{
public:
    // Sets every byte to zero in place. On a QByteArray that shares its data with another
    // array, only this array's (then detached) copy is zeroed.
    static void clear(QByteArray& bytes) noexcept;
    static void clear(SecretBuffer& bytes) noexcept { bytes.zero(); }
    // For a secret that a parser handed over as a standard string.
    static void clear(std::string& bytes) noexcept;
    // Empties `text`, zeroing its characters first when no other string shares them. Shared
    // characters are left to their last holder, which may still need them; the app's
    // freed-memory scrub zeroes them when that holder lets go.
    static void discard(QString& text) noexcept;

    // True when both have the same length and bytes. The time taken depends on the length only,
    // never on where the first difference lies.
    static bool equals(QByteArrayView left, QByteArrayView right) noexcept;
    // equals() against the UTF-8 encoding of `text`; the temporary encoding is zeroed.
    static bool equalsUtf8(QByteArrayView bytes, const QString& text);

    static SecretBuffer fromUtf8(const QString& text);
    // Strict decoding: malformed input throws InvalidUtf8Error. A leading byte-order mark is kept
    // as a character, so decoding and encoding again give back the same bytes.
    static QString toUtf8(QByteArrayView bytes);

    // Standard base64 (44 characters) of the SHA-256 digest: recognises a secret without keeping it.
    static QString hashBase64(QByteArrayView bytes);

    // Characters as announced by each lead byte; stray or invalid bytes and a sequence cut short
    // at the end count as one character each.
    static qsizetype utf8CharacterCount(QByteArrayView bytes) noexcept;
    // "weak", "medium" or "strong".
    static QString passwordStrengthLabel(QByteArrayView passwordUtf8);

    // Bytes from the system's cryptographically secure generator. Throws std::runtime_error when
    // the generator cannot deliver, never answers with weaker bytes.
    static void fillRandom(char* out, qsizetype size);
    static SecretBuffer random(qsizetype size);
};
