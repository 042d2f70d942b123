/*
 * Implements the single-owner secret buffer: storage is a heap array fixed at construction, a move
 * hands it over whole and leaves the source empty, and every path that drops bytes (move
 * assignment, truncate, destruction) wipes them with OPENSSL_cleanse first.
 */
#include "core/crypto/secret_buffer.h"

#include <cstring>
#include <openssl/crypto.h>
#include <utility>

// make_unique value-initialises the array, so the bytes start as zeros; a size of zero or below
// allocates nothing and leaves size 0.
SecretBuffer::SecretBuffer(qsizetype size)
    : m_data(size > 0 ? std::make_unique<char[]>(static_cast<size_t>(size)) : nullptr), m_size(size > 0 ? size : 0)
{
}

SecretBuffer::SecretBuffer(QByteArrayView bytes) : SecretBuffer(bytes.size())
{
    if (m_size > 0)
        std::memcpy(m_data.get(), bytes.data(), static_cast<size_t>(m_size));
}

SecretBuffer::SecretBuffer(SecretBuffer&& other) noexcept
    : m_data(std::move(other.m_data)), m_size(std::exchange(other.m_size, 0))
{
}

SecretBuffer& SecretBuffer::operator=(SecretBuffer&& other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::move(other.m_data);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

SecretBuffer::~SecretBuffer()
{
    release();
}

void SecretBuffer::zero() noexcept
{
    if (m_size > 0)
        OPENSSL_cleanse(m_data.get(), static_cast<size_t>(m_size));
}

void SecretBuffer::truncate(qsizetype size) noexcept
{
    if (size < 0 || size >= m_size)
        return;
    OPENSSL_cleanse(m_data.get() + size, static_cast<size_t>(m_size - size));
    m_size = size;
}

void SecretBuffer::release() noexcept
{
    zero();
    m_data.reset();
    m_size = 0;
}
