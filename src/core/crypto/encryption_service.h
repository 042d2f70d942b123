#pragma once

#include "core/crypto/secret_buffer.h"

#include <QByteArrayView>
#include <QString>
#include <stdexcept>
#include <utility>

// A cipher operation failed. The message is the operation's prefix ("Encryption failed: ",
// "Decryption failed: ", ...) followed by the cause; it never holds a key or plain text.
class EncryptionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The vault key, read once from the secure store and zeroed when this object goes away.
//
// The single-value operations of EncryptionService read the key for each call. A pass over many
// entries (merge, re-encryption, analysis, a refresh tick) opens the key once instead:
//
//     const VaultKey key = EncryptionService::openVaultKey();
//     for (auto& entry : entries)
//         entry.password = EncryptionService::encryptPasswordBytes(plain, key);
//
// Keep the object for that one pass only; never store it beyond it.
class VaultKey
{
public:
    VaultKey(VaultKey&&) noexcept = default;
    VaultKey& operator=(VaultKey&&) noexcept = default;
    VaultKey(const VaultKey&) = delete;
    VaultKey& operator=(const VaultKey&) = delete;
    ~VaultKey() = default;

private:
    friend class EncryptionService;
    explicit VaultKey(SecretBuffer bytes) : m_bytes(std::move(bytes)) {}

    SecretBuffer m_bytes;
};

// Encrypted text is standard base64 of a fresh 12-byte IV, the AES-256-GCM ciphertext and the
// 16-byte tag, without associated data. The empty plain value is the empty text both ways and
// never touches a key.
//
// The vault key is 32 random bytes kept as base64 under "vault_aes_key" in the secure store and
// created on first use. Only "not found" creates it: a stored key that cannot be read or decoded
// is an error, so an unreadable key is never replaced and nothing encrypted under it is lost.
class EncryptionService
{
public:
    // Under the vault key, read for this call. Errors: "Encryption failed: ..." /
    // "Decryption failed: ..." (EncryptionError), also for secure-store failures.
    static QString encryptPassword(const QString& plainText);
    static QString encryptPasswordBytes(QByteArrayView plainBytes);
    static SecretBuffer decryptPassword(const QString& encryptedText);

    // Reads the vault key once for a pass over many values, creating it when none is stored.
    // Secure-store failures throw PlatformError unchanged; a malformed stored key throws
    // EncryptionError.
    static VaultKey openVaultKey();
    static QString encryptPassword(const QString& plainText, const VaultKey& key);
    static QString encryptPasswordBytes(QByteArrayView plainBytes, const VaultKey& key);
    static SecretBuffer decryptPassword(const QString& encryptedText, const VaultKey& key);

    // Under another installation's vault key, given as its base64 text, which must decode to 32
    // bytes. Errors begin "Decryption with key string failed: ".
    static SecretBuffer decryptPasswordWithKeyString(const QString& encryptedText, const QString& keyString);

    // Under SHA-256 of the UTF-8 key text (no salt, no iterations), so every installation given the
    // same key text derives the same key. Errors begin "Encryption with key failed: " and
    // "Decryption with key failed: ".
    static QString encryptWithKey(const QString& plainText, const QString& keyText);
    static QString decryptWithKey(const QString& encryptedText, const QString& keyText);

    // The vault key as base64 text, created when none is stored. Errors as openVaultKey().
    static QString getOrCreateKeyString();
    // The stored vault key as base64 text, or the empty text when none is stored; never creates one.
    static QString getKeyString();
};
