#pragma once

#include "core/crypto/secret_buffer.h"
#include "core/crypto/vault_key.h"

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

// A cipher operation failed. The message is the operation's prefix ("Encryption failed: ",
// "Decryption failed: ", ...) followed by the cause; it never holds a key or plain text.
class EncryptionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Encrypted text is standard base64 of a fresh 12-byte IV, the AES-256-GCM ciphertext and the
// 16-byte tag, without associated data. The empty plain value is the empty text both ways and
// never touches a key.
//
// The vault key is 32 random bytes kept as base64 under "vault_aes_key" in the secure store and
// created on first use. Only "not found" creates it: a stored key that cannot be read or decoded
// is an error, so an unreadable key is never replaced and nothing encrypted under it is lost.
//
// The key is read from the secure store once per unlocked session and held here (a read is a
// D-Bus round trip of milliseconds, too slow per code or per entry); forgetVaultKey() drops it
// when the app locks and at quit, and the next use reads it again.
class EncryptionService
{
public:
    // Under the vault key. Errors: "Encryption failed: ..." / "Decryption failed: ..."
    // (EncryptionError), also for secure-store failures.
    static QString encryptPassword(const QString& plainText);
    static QString encryptPasswordBytes(QByteArrayView plainBytes);
    static SecretBuffer decryptPassword(const QString& encryptedText);

    // Wipes the key held for the session; the next use reads the secure store again.
    static void forgetVaultKey() noexcept;
    // A copy of the session's vault key for a pass over many values that must not depend on the
    // session staying unlocked; none when no key is stored. Never creates a key. Secure-store
    // failures throw PlatformError.
    static std::optional<VaultKey> vaultKeyCopy();

    // Under another installation's vault key, given as its base64 text, which must decode to 32
    // bytes. Errors begin "Decryption with key string failed: ".
    static SecretBuffer decryptPasswordWithKeyString(const QString& encryptedText, QByteArrayView keyString);
    // The same for a pass over many values: the key string decoded once by keyFromString().
    static VaultKey keyFromString(QByteArrayView keyString);
    static SecretBuffer decryptPasswordWithKeyString(const QString& encryptedText, const VaultKey& key);
    // A value from another installation under this one's vault key: re-encrypted from the sender's
    // key, or, without one (the same installation's own document), checked to open and kept as it is.
    static QString reencryptForThisDevice(const QString& encryptedText, const std::optional<VaultKey>& senderKey);

    // Under SHA-256 of the key text's bytes (no salt, no iterations), so every installation given
    // the same key text derives the same key. The plain text is UTF-8; decryptWithKey refuses
    // bytes that are not. Errors begin "Encryption with key failed: " and "Decryption with key
    // failed: ".
    static QString encryptWithKey(QByteArrayView plainText, QByteArrayView keyText);
    static SecretBuffer decryptWithKey(const QString& encryptedText, QByteArrayView keyText);
    // decryptWithKey() without the UTF-8 check, for a caller that judges the bytes itself.
    static SecretBuffer decryptBytesWithKey(const QString& encryptedText, QByteArrayView keyText);

    // The vault key as its base64 text, created when none is stored. Secure-store failures throw
    // PlatformError unchanged; a malformed stored key throws EncryptionError.
    static SecretBuffer getOrCreateKeyString();
    // The stored vault key as base64 text, or empty when none is stored; never creates one.
    static SecretBuffer getKeyString();
};

// Many values sealed or opened under one key in a pass, exactly as the single calls above do
// (the same text for the same IV), with what those pay per value paid once per pass: setting the
// key up in the cipher, and a call to the secure generator, from which fresh IVs are drawn in
// blocks. Errors carry the single calls' prefixes.
class CipherPass
{
public:
    // Under this device's vault key, created when none is stored; the key is read at the first
    // value, as the single calls read it, and a copy is held until the pass ends.
    static CipherPass underVaultKey();
    // The same with the key read beforehand, for a pass that runs where the secure store must not
    // be reached (a worker thread).
    static CipherPass underVaultKey(const VaultKey& key);
    // Under another installation's vault key, as decryptPasswordWithKeyString() opens with it.
    static CipherPass underKey(const VaultKey& key);

    CipherPass(CipherPass&& other) noexcept;
    CipherPass& operator=(CipherPass&& other) noexcept;
    ~CipherPass();

    QString seal(QByteArrayView plainBytes);
    SecretBuffer open(const QString& encryptedText);

private:
    struct State;
    explicit CipherPass(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};
