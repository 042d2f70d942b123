#include "core/crypto/vault_key.h"

#include <cstring>
#include <new>
#include <openssl/crypto.h>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

size_t pageSize()
{
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace

VaultKey::VaultKey(QByteArrayView bytes)
{
    if (bytes.size() != kSize)
        throw std::invalid_argument("a vault key has 32 bytes");
    // A page of its own: unlocking it later cannot unlock anything else that shares the page.
    void* page = mmap(nullptr, pageSize(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        throw std::bad_alloc();
    // Both are hardening only: a key held in ordinary memory still works where the limit on locked
    // memory is exhausted or the kernel does not know the advice.
    mlock(page, pageSize());
    madvise(page, pageSize(), MADV_DONTDUMP);
    m_page = static_cast<unsigned char*>(page);
    std::memcpy(m_page, bytes.data(), kSize);
}

VaultKey::VaultKey(VaultKey&& other) noexcept : m_page(std::exchange(other.m_page, nullptr)) {}

VaultKey& VaultKey::operator=(VaultKey&& other) noexcept
{
    if (this != &other) {
        release();
        m_page = std::exchange(other.m_page, nullptr);
    }
    return *this;
}

VaultKey::~VaultKey()
{
    release();
}

void VaultKey::release() noexcept
{
    if (!m_page)
        return;
    OPENSSL_cleanse(m_page, kSize);
    munlock(m_page, pageSize());
    munmap(m_page, pageSize());
    m_page = nullptr;
}
