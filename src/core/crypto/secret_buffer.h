#pragma once

#include <QByteArrayView>
#include <memory>

// Owns decrypted secret bytes. It cannot be copied, so a secret has exactly one holder, and it
// zeroes its bytes whenever they are dropped: on destruction, on move assignment and on truncate.
// Unlike QByteArray it never shares or silently reallocates its storage, so no unzeroed copy of
// the secret is left behind on the heap.
class SecretBuffer
{
public:
    SecretBuffer() noexcept = default;
    // A buffer of the given size filled with zeros.
    explicit SecretBuffer(qsizetype size);
    // A copy of the bytes; the caller stays responsible for zeroing its own copy.
    explicit SecretBuffer(QByteArrayView bytes);
    SecretBuffer(SecretBuffer&& other) noexcept;
    SecretBuffer& operator=(SecretBuffer&& other) noexcept;
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;
    ~SecretBuffer();

    char* data() noexcept { return m_data.get(); }
    const char* data() const noexcept { return m_data.get(); }
    qsizetype size() const noexcept { return m_size; }
    bool isEmpty() const noexcept { return m_size == 0; }
    QByteArrayView view() const noexcept { return QByteArrayView(m_data.get(), m_size); }

    // Sets every byte to zero in place; the size stays.
    void zero() noexcept;
    // Shortens the buffer to `size` bytes (no-op when it is not shorter), zeroing the dropped tail.
    void truncate(qsizetype size) noexcept;

private:
    void release() noexcept;

    std::unique_ptr<char[]> m_data;
    qsizetype m_size = 0;
};
