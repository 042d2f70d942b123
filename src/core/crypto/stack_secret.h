#pragma once

#include <QByteArrayView>
#include <array>
#include <cstddef>
#include <openssl/crypto.h>

// Secret bytes of bounded size on the stack, wiped when the scope ends, also when it ends by an
// exception. For hot paths where a heap SecretBuffer per call would cost more than the work.
template <std::size_t Capacity> class StackSecret
{
public:
    StackSecret() = default;
    StackSecret(const StackSecret&) = delete;
    StackSecret& operator=(const StackSecret&) = delete;
    ~StackSecret() { OPENSSL_cleanse(m_bytes.data(), Capacity); }

    static constexpr std::size_t capacity() { return Capacity; }
    unsigned char* data() { return m_bytes.data(); }
    char* chars() { return reinterpret_cast<char*>(m_bytes.data()); }
    QByteArrayView first(std::size_t size) const
    {
        return QByteArrayView(reinterpret_cast<const char*>(m_bytes.data()), static_cast<qsizetype>(size));
    }

private:
    std::array<unsigned char, Capacity> m_bytes;
};
