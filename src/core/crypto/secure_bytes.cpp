/*
 * Helpers that keep secrets as bytes rather than long-lived strings: wiping arrays and strings in
 * place, comparing without an early exit, converting to and from UTF-8 through SecretBuffer so no
 * unwiped copy is left, hashing, a rough strength label and bytes from OpenSSL's generator. The
 * functions stand alone; fromUtf8 and equalsUtf8 rely on SecretBuffer's truncate wiping the unused
 * tail.
 */
#include "core/crypto/secure_bytes.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <openssl/crypto.h>
#include <openssl/rand.h>

void SecureBytes::clear(QByteArray& bytes) noexcept
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
}

void SecureBytes::clear(std::string& bytes) noexcept
{
    if (!bytes.empty())
        OPENSSL_cleanse(bytes.data(), bytes.size());
}

void SecureBytes::discard(QString& text) noexcept
{
    // isDetached() is checked because data() on a shared QString would detach first and zero only
    // the fresh copy; clear() then drops this string's reference either way.
    if (!text.isEmpty() && text.isDetached())
        OPENSSL_cleanse(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

bool SecureBytes::equals(QByteArrayView left, QByteArrayView right) noexcept
{
    if (left.size() != right.size())
        return false;
    // CRYPTO_memcmp gathers the differences over the whole length without stopping early.
    return left.isEmpty() || CRYPTO_memcmp(left.data(), right.data(), static_cast<size_t>(left.size())) == 0;
}

bool SecureBytes::equalsUtf8(QByteArrayView bytes, const QString& text)
{
    const SecretBuffer encoded = fromUtf8(text);
    return equals(bytes, encoded.view());
}

SecretBuffer SecureBytes::fromUtf8(const QString& text)
{
    // Encoding straight into the secret buffer leaves no intermediate QByteArray to zero.
    QStringEncoder encoder(QStringEncoder::Utf8);
    // requiredSpace is an upper bound, so the encoder fills only part of the buffer and truncate()
    // cuts it to the bytes written, wiping the unused tail.
    SecretBuffer encoded(encoder.requiredSpace(text.size()));
    const char* end = encoder.appendToBuffer(encoded.data(), text);
    encoded.truncate(end - encoded.data());
    return encoded;
}

QString SecureBytes::toUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        // The partly decoded text may already hold secret characters, so this local string is
        // overwritten before the error leaves.
        text.fill(QChar(u'\0'));
        throw InvalidUtf8Error();
    }
    return text;
}

QString SecureBytes::hashBase64(QByteArrayView bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toBase64());
}

qsizetype SecureBytes::utf8CharacterCount(QByteArrayView bytes) noexcept
{
    qsizetype count = 0;
    // For bytes C3 A9 41, C3 matches 110xxxxx and steps 2, then 41 steps 1, so the count is 2.
    for (qsizetype position = 0; position < bytes.size(); ++count) {
        const auto lead = static_cast<unsigned char>(bytes[position]);
        if (lead < 0x80)
            position += 1;
        else if ((lead & 0xE0) == 0xC0)
            position += 2;
        else if ((lead & 0xF0) == 0xE0)
            position += 3;
        else if ((lead & 0xF8) == 0xF0)
            position += 4;
        else
            position += 1;
    }
    return count;
}

QString SecureBytes::passwordStrengthLabel(QByteArrayView passwordUtf8)
{
    const qsizetype characters = utf8CharacterCount(passwordUtf8);
    if (characters <= 5)
        return QStringLiteral("weak");

    bool upper = false;
    bool lower = false;
    bool digit = false;
    bool other = false;
    // Classes are judged per byte, so every byte of a non-ASCII character counts as other.
    for (const char byte : passwordUtf8) {
        if (byte >= 'A' && byte <= 'Z')
            upper = true;
        else if (byte >= 'a' && byte <= 'z')
            lower = true;
        else if (byte >= '0' && byte <= '9')
            digit = true;
        else
            other = true;
    }

    // Up to three length points (8, 12, 16 characters) plus one per class present; "Abcdef12" has
    // 8 characters with upper, lower and digit, so 1+3 = 4, medium.
    const int score = int(characters >= 8) + int(characters >= 12) + int(characters >= 16) + int(upper) + int(lower) +
                      int(digit) + int(other);
    if (score >= 5)
        return QStringLiteral("strong");
    if (score >= 3)
        return QStringLiteral("medium");
    return QStringLiteral("weak");
}

void SecureBytes::fillRandom(char* out, qsizetype size)
{
    if (size <= 0)
        return;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out), static_cast<int>(size)) != 1)
        throw std::runtime_error("secure random source failed");
}

SecretBuffer SecureBytes::random(qsizetype size)
{
    SecretBuffer bytes(size);
    fillRandom(bytes.data(), bytes.size());
    return bytes;
}
