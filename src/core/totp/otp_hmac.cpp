/*
 * Computes HMAC through OpenSSL's digest interface directly. choiceFor() fetches each digest once
 * per process, and ContextCache keeps one reusable digest context per thread and digest. compute()
 * builds the HMAC by hand over a key block held in StackSecret storage. One context serves, in
 * turn, the optional key hash, the inner hash and the outer hash.
 */
#include "core/totp/otp_hmac.h"

#include "core/crypto/stack_secret.h"

#include <array>
#include <cstring>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <stdexcept>

namespace {

// The largest block length of the three digests, SHA-512's. The block buffer is sized for it, and
// only its first blockLength bytes are used.
constexpr std::size_t kMaxBlockLength = 128;
constexpr unsigned char kInnerPad = 0x36;
constexpr unsigned char kOuterPad = 0x5C;

struct DigestChoice
{
    const EVP_MD* md;
    std::size_t blockLength;
};

// Fetched once per process: an implicit fetch on every digest initialisation costs more than the
// hashing of a one-time code.
const EVP_MD* fetchDigest(const char* name)
{
    const EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    if (md == nullptr)
        throw std::runtime_error("HMAC digest unavailable");
    return md;
}

// Function-local statics are initialised once, even with several threads, and if fetchDigest
// throws, the next call tries again. An enum value outside the switch also gets SHA-1.
DigestChoice choiceFor(OtpHmac::Digest digest)
{
    switch (digest) {
    case OtpHmac::Digest::Sha256: {
        static const EVP_MD* const md = fetchDigest("SHA2-256");
        return {md, 64};
    }
    case OtpHmac::Digest::Sha512: {
        static const EVP_MD* const md = fetchDigest("SHA2-512");
        return {md, 128};
    }
    case OtpHmac::Digest::Sha1:
        break;
    }
    static const EVP_MD* const md = fetchDigest("SHA1");
    return {md, 64};
}

// One digest context per thread and digest, reused: re-initialising it with the same digest keeps
// the provider's state allocated. After a successful MAC it holds only the finished outer hash,
// which is the MAC itself; after a failure it is reset, which wipes any key-derived state.
class ContextCache
{
public:
    ContextCache() = default;
    ContextCache(const ContextCache&) = delete;
    ContextCache& operator=(const ContextCache&) = delete;
    ~ContextCache()
    {
        for (EVP_MD_CTX* context : m_contexts)
            EVP_MD_CTX_free(context);
    }

    // Indexed by the enum value, 0 to 2, which matches the array size of 3. A failed allocation
    // leaves the slot null, so the next call tries again.
    EVP_MD_CTX* contextFor(OtpHmac::Digest digest)
    {
        EVP_MD_CTX*& context = m_contexts[static_cast<std::size_t>(digest)];
        if (context == nullptr)
            context = EVP_MD_CTX_new();
        if (context == nullptr)
            throw std::runtime_error("HMAC context allocation failed");
        return context;
    }

private:
    std::array<EVP_MD_CTX*, 3> m_contexts{};
};

bool hashPadded(EVP_MD_CTX* context, const EVP_MD* md, const unsigned char* pad, std::size_t padLength,
                const void* message, std::size_t messageLength, unsigned char* out, unsigned int* outLength)
{
    // Stops at the first OpenSSL call that fails.
    return EVP_DigestInit_ex2(context, md, nullptr) == 1 && EVP_DigestUpdate(context, pad, padLength) == 1 &&
           EVP_DigestUpdate(context, message, messageLength) == 1 && EVP_DigestFinal_ex(context, out, outLength) == 1;
}

} // namespace

std::size_t OtpHmac::compute(Digest digest, QByteArrayView key, QByteArrayView message, unsigned char* out)
{
    const DigestChoice choice = choiceFor(digest);
    thread_local ContextCache cache;
    EVP_MD_CTX* const context = cache.contextFor(digest);

    StackSecret<kMaxBlockLength> block;
    std::memset(block.data(), 0, choice.blockLength);
    StackSecret<EVP_MAX_MD_SIZE> inner;
    unsigned int length = 0;

    bool ok = true;
    // A key longer than the block is replaced by its digest, and a shorter one is zero-padded to
    // the block. Example with SHA-1: a 20-byte key fills 20 bytes and the other 44 stay zero,
    // while a 64-byte key is copied as it is.
    if (static_cast<std::size_t>(key.size()) > choice.blockLength) {
        ok = EVP_DigestInit_ex2(context, choice.md, nullptr) == 1 &&
             EVP_DigestUpdate(context, key.data(), static_cast<std::size_t>(key.size())) == 1 &&
             EVP_DigestFinal_ex(context, block.data(), &length) == 1;
    } else if (!key.isEmpty()) {
        std::memcpy(block.data(), key.data(), static_cast<std::size_t>(key.size()));
    }
    // The padded key XOR 0x36 is the inner pad.
    for (std::size_t index = 0; index < choice.blockLength; ++index)
        block.data()[index] ^= kInnerPad;
    ok = ok && hashPadded(context, choice.md, block.data(), choice.blockLength, message.data(),
                          static_cast<std::size_t>(message.size()), inner.data(), &length);
    // XOR with both pads turns the inner pad into the outer pad in place, since (k ^ 0x36) ^ 0x36
    // ^ 0x5C = k ^ 0x5C, so no unpadded copy of the key is kept.
    for (std::size_t index = 0; index < choice.blockLength; ++index)
        block.data()[index] ^= kInnerPad ^ kOuterPad;
    // The previous step left the inner hash's length in `length`, and it becomes the size of the
    // outer hash's message. `length` then receives the MAC's length.
    ok = ok && hashPadded(context, choice.md, block.data(), choice.blockLength, inner.data(), length, out, &length);
    // A failure at any step, the key hash included, skips the later hashes through `ok`, and the
    // context is reset before throwing.
    if (!ok) {
        EVP_MD_CTX_reset(context);
        throw std::runtime_error("HMAC computation failed");
    }
    return length;
}
