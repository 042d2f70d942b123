#pragma once

#include "core/crypto/secret_buffer.h"

#include <QAnyStringView>
#include <QByteArrayView>
#include <QString>

// Base32 of RFC 4648 (alphabet A-Z, 2-7) as authenticator secrets are written by people: every
// operation works on the cleaned text, so lower case, groups separated by spaces or dashes and
// "=" fill characters anywhere are accepted. Only outer white space is trimmed; a tab or a line
// break between groups is an invalid character.
class Base32
{
public:
    // Trimmed (white space and byte-order marks), upper-cased, every " ", "-" and "=" removed.
    static QString cleaned(QAnyStringView text);
    // The cleaned text is not empty and holds only alphabet characters. Never throws FormatError.
    static bool isValid(QAnyStringView text);
    // Throws FormatError "Empty Base32 secret" or "Invalid Base32 character". Bits left over after
    // the last whole byte are dropped; there is no length rule.
    static SecretBuffer decode(QAnyStringView text);
    // decode() into a caller's buffer, for a hot path that keeps the key on the stack: answers the
    // number of bytes written, or -1 without writing when the text could need more than `capacity`.
    static qsizetype decodeInto(QAnyStringView text, char* out, qsizetype capacity);
    // No "=" fill: 20 bytes give 32 characters, 10 bytes give 16.
    static QString encode(QByteArrayView bytes);
};
