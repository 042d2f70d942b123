#pragma once

#include <QByteArrayView>

// A 32-byte AES-256 key in a page of its own that is locked into memory (never written to swap),
// left out of core dumps and wiped before it is returned to the system. It moves but never
// copies, so a key has exactly one holder.
class VaultKey
{
public:
    static constexpr qsizetype kSize = 32;

    // A copy of exactly kSize bytes; the caller stays responsible for zeroing its own copy.
    explicit VaultKey(QByteArrayView bytes);
    VaultKey(VaultKey&& other) noexcept;
    VaultKey& operator=(VaultKey&& other) noexcept;
    VaultKey(const VaultKey&) = delete;
    VaultKey& operator=(const VaultKey&) = delete;
    ~VaultKey();

    const unsigned char* data() const noexcept { return m_page; }

private:
    void release() noexcept;

    unsigned char* m_page = nullptr;
};
