#pragma once

#include "core/crypto/encryption_service.h"

#include <optional>

// The vault key for one pass over many values: read from the secure store at its first use only,
// so a pass that meets no password never touches the store, and zeroed when the pass ends.
class LazyVaultKey
{
public:
    LazyVaultKey() = default;
    LazyVaultKey(const LazyVaultKey&) = delete;
    LazyVaultKey& operator=(const LazyVaultKey&) = delete;

    // Errors as EncryptionService::openVaultKey().
    const VaultKey& get()
    {
        if (!m_key)
            m_key.emplace(EncryptionService::openVaultKey());
        return *m_key;
    }

private:
    std::optional<VaultKey> m_key;
};
