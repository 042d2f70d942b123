#include "core/storage/text_digest.h"

#include <QStringDecoder>
#include <algorithm>
#include <memory>
#include <openssl/evp.h>
#include <stdexcept>

namespace {

// OpenSSL's SHA-256 uses the processor's instructions for it where there are any: several times as
// fast as QCryptographicHash's, which a large vault's refresh feels.
class Sha256
{
public:
    Sha256() : m_context(EVP_MD_CTX_new(), &EVP_MD_CTX_free)
    {
        if (!m_context || EVP_DigestInit_ex2(m_context.get(), EVP_sha256(), nullptr) != 1)
            throw std::runtime_error("SHA-256 is not available");
    }

    void add(QStringView text)
    {
        if (!text.isEmpty() && EVP_DigestUpdate(m_context.get(), text.utf16(),
                                                static_cast<std::size_t>(text.size()) * sizeof(char16_t)) != 1)
            throw std::runtime_error("SHA-256 failed");
    }

    void finish(std::array<unsigned char, 32>& out)
    {
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(m_context.get(), out.data(), &length) != 1 || length != out.size())
            throw std::runtime_error("SHA-256 failed");
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_context;
};

constexpr qsizetype kPieceBytes = 1024 * 1024;

} // namespace

TextDigest TextDigest::of(QStringView text)
{
    Sha256 hash;
    hash.add(text);
    TextDigest digest;
    hash.finish(digest.m_bytes);
    return digest;
}

TextDigest TextDigest::ofUtf8(QByteArrayView utf8)
{
    Sha256 hash;
    // The decoder carries a character split between two pieces over to the next one.
    QStringDecoder decoder(QStringDecoder::Utf8);
    for (qsizetype start = 0; start < utf8.size(); start += kPieceBytes)
        hash.add(QString(decoder.decode(utf8.sliced(start, std::min(kPieceBytes, utf8.size() - start)))));
    TextDigest digest;
    hash.finish(digest.m_bytes);
    return digest;
}
