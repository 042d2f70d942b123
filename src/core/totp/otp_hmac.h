#pragma once

#include <QByteArrayView>
#include <cstddef>

// HMAC (RFC 2104) over SHA-1, SHA-256 or SHA-512 for one-time codes. Codes are computed for every
// shown account once a second, so this avoids the per-call digest fetch of OpenSSL's one-shot
// HMAC() and allocates nothing after a thread's first call.
class OtpHmac
{
public:
    enum class Digest { Sha1, Sha256, Sha512 };

    static constexpr std::size_t kMaxLength = 64;

    // Writes the MAC to `out` and answers its length (20, 32 or 64). Throws std::runtime_error when
    // the crypto library fails; the message never holds the key.
    static std::size_t compute(Digest digest, QByteArrayView key, QByteArrayView message, unsigned char* out);
};
