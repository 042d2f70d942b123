/*
 * Seals and opens secrets with AES-256-GCM through OpenSSL, each sealed value being base64 of IV,
 * ciphertext and tag. The key is one of three: this device's vault key, kept as base64 in the
 * secure store and held in memory for the session; a key given as base64 text; or the SHA-256 of
 * arbitrary key text. EncryptionService sets up a fresh context for each value, while a CipherPass
 * keeps one sealing and one opening context and a batch of IVs across many values. Failures
 * surface as EncryptionError under the operation's prefix.
 */
#include "core/crypto/encryption_service.h"

#include "core/crypto/secure_bytes.h"
#include "platform/platform.h"
#include "platform/secure_store.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QUtf8StringView>
#include <algorithm>
#include <array>
#include <memory>
#include <openssl/evp.h>
#include <optional>
#include <string>

namespace {

// A sealed value is the IV (12 bytes), then a ciphertext as long as the plaintext, then the tag
// (16 bytes); 28 bytes is therefore the size with an empty ciphertext.
constexpr qsizetype kIvSize = 12;
constexpr qsizetype kTagSize = 16;
constexpr qsizetype kMinimumSealedSize = kIvSize + kTagSize;

// The name under which the secure store keeps the vault key as base64.
const QString kVaultKeyName = QStringLiteral("vault_aes_key");

// These prefixes name the operation in EncryptionError messages; keyed opening uses one prefix
// whether the key came as text or as a VaultKey.
const char* const kEncryptionFailed = "Encryption failed: ";
const char* const kDecryptionFailed = "Decryption failed: ";
const char* const kKeyStringDecryptionFailed = "Decryption with key string failed: ";
const char* const kKeyEncryptionFailed = "Encryption with key failed: ";
const char* const kKeyDecryptionFailed = "Decryption with key failed: ";

// Fetched once: the implementation lookup is the costly part of setting up a cipher context.
const EVP_CIPHER* aes256Gcm()
{
    // A failed fetch leaves the static null, so every later call throws again instead of retrying.
    static const std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(
        EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr), &EVP_CIPHER_free);
    if (!cipher)
        throw std::runtime_error("AES-256-GCM is not available");
    return cipher.get();
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throw std::runtime_error("cannot create cipher context");
    return context;
}

const unsigned char* asBytes(const char* data)
{
    return reinterpret_cast<const unsigned char*>(data);
}

unsigned char* asBytes(char* data)
{
    return reinterpret_cast<unsigned char*>(data);
}

// A context ready for sealing under `key`; each value then only sets its IV.
CipherContext sealingContext(const unsigned char* key)
{
    CipherContext context = newContext();
    // The key is set now and the IV left null; each value's init in sealInContext then passes only
    // its IV and keeps this key.
    if (EVP_EncryptInit_ex2(context.get(), aes256Gcm(), key, nullptr, nullptr) != 1)
        throw std::runtime_error("cipher error");
    return context;
}

CipherContext openingContext(const unsigned char* key)
{
    CipherContext context = newContext();
    if (EVP_DecryptInit_ex2(context.get(), aes256Gcm(), key, nullptr, nullptr) != 1)
        throw std::runtime_error("cipher error");
    return context;
}

QString sealInContext(EVP_CIPHER_CTX* context, const char* iv, QByteArrayView plain)
{
    // Example: 5 plaintext bytes give 12 + 5 + 16 = 33 bytes, which base64 turns into 44
    // characters.
    QByteArray sealed(kIvSize + plain.size() + kTagSize, Qt::Uninitialized);
    char* body = std::copy_n(iv, kIvSize, sealed.data());
    int written = 0;
    int finalWritten = 0;
    // GCM is a stream mode, so the ciphertext fills exactly plain.size() bytes and Final adds
    // none; that is why the tag is written at body + plain.size().
    if (EVP_EncryptInit_ex2(context, nullptr, nullptr, asBytes(iv), nullptr) != 1 ||
        EVP_EncryptUpdate(context, asBytes(body), &written, asBytes(plain.data()), static_cast<int>(plain.size())) !=
            1 ||
        EVP_EncryptFinal_ex(context, asBytes(body + written), &finalWritten) != 1 ||
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), body + plain.size()) != 1)
        throw std::runtime_error("cipher error");
    // Base64 is pure ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(sealed.toBase64());
}

QString sealBytes(QByteArrayView plain, const unsigned char* key)
{
    // An empty plaintext becomes an empty string with no key lookup, and openSealed maps it back
    // to an empty buffer.
    if (plain.isEmpty())
        return QString();
    char iv[kIvSize];
    // Every value gets a fresh random IV, since GCM must not reuse an IV under the same key.
    SecureBytes::fillRandom(iv, kIvSize);
    return sealInContext(sealingContext(key).get(), iv, plain);
}

QByteArray decodeBase64(const QString& text, const char* what)
{
    // Any stray character aborts decoding instead of being skipped, and `what` names the input in
    // the error without quoting it.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error(std::string("malformed base64 in ") + what);
    return std::move(*decoded);
}

SecretBuffer openInContext(EVP_CIPHER_CTX* context, const QString& encryptedText)
{
    const QByteArray sealed = decodeBase64(encryptedText, "encrypted text");
    // Fewer than 28 bytes cannot hold an IV and a tag.
    if (sealed.size() < kMinimumSealedSize)
        throw std::runtime_error("encrypted text too short");

    const char* iv = sealed.constData();
    const char* body = iv + kIvSize;
    // Example: 33 decoded bytes leave a 5-byte ciphertext.
    const qsizetype bodySize = sealed.size() - kMinimumSealedSize;
    // GCM takes the expected tag as a settable parameter, so it is copied out of the const input.
    unsigned char tag[kTagSize];
    std::copy_n(asBytes(body + bodySize), kTagSize, tag);

    SecretBuffer plain(bodySize);
    int written = 0;
    int finalWritten = 0;
    if (EVP_DecryptInit_ex2(context, nullptr, nullptr, asBytes(iv), nullptr) != 1 ||
        EVP_DecryptUpdate(context, asBytes(plain.data()), &written, asBytes(body), static_cast<int>(bodySize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) != 1)
        throw std::runtime_error("cipher error");
    // Final fails on a wrong key or any changed byte of IV, ciphertext or tag, and the plaintext
    // buffer is dropped along with the exception.
    if (EVP_DecryptFinal_ex(context, asBytes(plain.data() + written), &finalWritten) != 1)
        throw std::runtime_error("authentication failed: wrong key or altered text");
    return plain;
}

SecretBuffer openSealed(const QString& encryptedText, const unsigned char* key)
{
    // Empty text opens to an empty buffer, mirroring sealBytes.
    if (encryptedText.isEmpty())
        return SecretBuffer();
    return openInContext(openingContext(key).get(), encryptedText);
}

// Base64 text to exactly 32 key bytes; every intermediate copy is zeroed.
VaultKey keyFromBase64(QByteArrayView base64Text, const char* what)
{
    // Read in place: the decoder takes an array, and this one shares the caller's bytes.
    const QByteArray text = QByteArray::fromRawData(base64Text.data(), base64Text.size());
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // The guard wipes the decoded bytes on both the return and the throw path.
    const auto wipeDecoded = qScopeGuard([&decoded] { SecureBytes::clear(decoded.decoded); });
    // 32 bytes is 44 base64 characters; any other length is refused.
    if (!decoded || decoded.decoded.size() != VaultKey::kSize)
        throw std::runtime_error(std::string(what) + " is not base64 of 32 bytes");
    return VaultKey(decoded.decoded);
}

SecretBuffer derivedKey(QByteArrayView keyText)
{
    // Any text, even an empty one, hashes to exactly 32 bytes, so every key text yields a usable
    // AES-256 key.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(keyText);
    QByteArray digest = hash.result();
    SecretBuffer key(digest);
    // The digest copy is wiped once the SecretBuffer holds the key.
    SecureBytes::clear(digest);
    return key;
}

std::optional<VaultKey> storedVaultKey()
{
    std::optional<QByteArray> stored = Platform::secureStore().read(kVaultKeyName);
    // Nothing stored and an empty value both count as no key, which lets sessionVaultKey create
    // one.
    if (!stored || stored->isEmpty())
        return std::nullopt;
    // The base64 copy read from the store is wiped on every exit.
    const auto wipeStored = qScopeGuard([&stored] { SecureBytes::clear(*stored); });
    try {
        return keyFromBase64(*stored, "stored vault key");
    } catch (const std::runtime_error& error) {
        // A stored value that is not a 32-byte key throws instead of returning none, so
        // sessionVaultKey does not go on to create and store a replacement.
        throw EncryptionError(error.what());
    }
}

VaultKey createdVaultKey()
{
    // 32 random bytes; the store receives their base64, and that copy is wiped when this function
    // returns.
    const SecretBuffer key = SecureBytes::random(VaultKey::kSize);
    QByteArray encoded = QByteArray::fromRawData(key.data(), key.size()).toBase64();
    const auto wipeEncoded = qScopeGuard([&encoded] { SecureBytes::clear(encoded); });
    Platform::secureStore().write(kVaultKeyName, encoded);
    return VaultKey(key.view());
}

// The key of the unlocked session. Nothing is held after a failure, so the next use asks the
// secure store again.
std::optional<VaultKey>& heldVaultKey()
{
    // A function-local static, so the key stays held until forgetVaultKey resets it or the process
    // ends.
    static std::optional<VaultKey> key;
    return key;
}

const VaultKey& sessionVaultKey()
{
    std::optional<VaultKey>& held = heldVaultKey();
    // The lookup order is the held key, then the stored one, then a newly created one that is also
    // written to the store.
    if (!held)
        held = storedVaultKey();
    if (!held)
        held = createdVaultKey();
    return *held;
}

// The session's key when one is stored; never creates one.
const VaultKey* storedSessionVaultKey()
{
    std::optional<VaultKey>& held = heldVaultKey();
    if (!held)
        held = storedVaultKey();
    // The pointer refers to the held key and stays valid until forgetVaultKey.
    return held ? &*held : nullptr;
}

SecretBuffer base64Of(const VaultKey& key)
{
    // The 32 key bytes become 44 base64 characters, and the plain QByteArray copy is wiped once
    // the SecretBuffer holds them.
    QByteArray encoded = QByteArray::fromRawData(reinterpret_cast<const char*>(key.data()), VaultKey::kSize).toBase64();
    SecretBuffer text(encoded);
    SecureBytes::clear(encoded);
    return text;
}

// Runs one operation and reports any failure under that operation's prefix.
template <typename Operation> auto withPrefix(const char* prefix, Operation&& operation)
{
    try {
        // Every std::exception is caught, including EncryptionError from storedVaultKey, so its
        // message gains the prefix too, as in "Encryption failed: stored vault key is not base64
        // of 32 bytes".
        return operation();
    } catch (const std::exception& error) {
        throw EncryptionError(std::string(prefix) + error.what());
    }
}

} // namespace

void EncryptionService::forgetVaultKey() noexcept
{
    // The next use reads the secure store again, while passes that already copied the key keep
    // their own copy.
    heldVaultKey().reset();
}

std::optional<VaultKey> EncryptionService::vaultKeyCopy()
{
    // This never creates a key and returns none when nothing is stored; the copy outlives
    // forgetVaultKey.
    const VaultKey* key = storedSessionVaultKey();
    return key ? std::optional<VaultKey>(QByteArrayView(key->data(), VaultKey::kSize)) : std::nullopt;
}

QString EncryptionService::encryptPassword(const QString& plainText)
{
    if (plainText.isEmpty())
        return QString();
    // The text is converted to UTF-8 inside a SecretBuffer and then sealed like any byte string.
    const SecretBuffer plain = SecureBytes::fromUtf8(plainText);
    return encryptPasswordBytes(plain.view());
}

QString EncryptionService::encryptPasswordBytes(QByteArrayView plainBytes)
{
    if (plainBytes.isEmpty())
        return QString();
    // The session key is fetched, or created, only for a non-empty value.
    return withPrefix(kEncryptionFailed, [&] { return sealBytes(plainBytes, sessionVaultKey().data()); });
}

SecretBuffer EncryptionService::decryptPassword(const QString& encryptedText)
{
    if (encryptedText.isEmpty())
        return SecretBuffer();
    // When no key is stored, sessionVaultKey creates one, and opening under that new key then
    // fails authentication.
    return withPrefix(kDecryptionFailed, [&] { return openSealed(encryptedText, sessionVaultKey().data()); });
}

SecretBuffer EncryptionService::decryptPasswordWithKeyString(const QString& encryptedText, QByteArrayView keyString)
{
    if (encryptedText.isEmpty())
        return SecretBuffer();
    // The key text is decoded again for every value; a pass from CipherPass::underKey decodes
    // nothing and keeps one context.
    return withPrefix(kKeyStringDecryptionFailed,
                      [&] { return openSealed(encryptedText, keyFromBase64(keyString, "key string").data()); });
}

VaultKey EncryptionService::keyFromString(QByteArrayView keyString)
{
    return withPrefix(kKeyStringDecryptionFailed, [&] { return keyFromBase64(keyString, "key string"); });
}

SecretBuffer EncryptionService::decryptPasswordWithKeyString(const QString& encryptedText, const VaultKey& key)
{
    if (encryptedText.isEmpty())
        return SecretBuffer();
    return withPrefix(kKeyStringDecryptionFailed, [&] { return openSealed(encryptedText, key.data()); });
}

QString EncryptionService::reencryptForThisDevice(const QString& encryptedText,
                                                  const std::optional<VaultKey>& senderKey)
{
    if (!senderKey) {
        // Without a sender key, the text must already open under this device's key: the plaintext
        // is discarded, the text comes back unchanged, and a failure throws.
        decryptPassword(encryptedText);
        return encryptedText;
    }
    // With a sender key, the value is opened under that key and sealed again under this device's
    // key with a new IV.
    const SecretBuffer plain = decryptPasswordWithKeyString(encryptedText, *senderKey);
    return encryptPasswordBytes(plain.view());
}

QString EncryptionService::encryptWithKey(QByteArrayView plainText, QByteArrayView keyText)
{
    if (plainText.isEmpty())
        return QString();
    // The derived key is a temporary that lives until sealBytes returns.
    return withPrefix(kKeyEncryptionFailed, [&] { return sealBytes(plainText, asBytes(derivedKey(keyText).data())); });
}

SecretBuffer EncryptionService::decryptWithKey(const QString& encryptedText, QByteArrayView keyText)
{
    SecretBuffer plain = decryptBytesWithKey(encryptedText, keyText);
    // Opening as text also demands valid UTF-8, whereas decryptBytesWithKey accepts any bytes.
    if (!QUtf8StringView(plain.view()).isValidUtf8())
        throw EncryptionError(std::string(kKeyDecryptionFailed) + InvalidUtf8Error().what());
    return plain;
}

SecretBuffer EncryptionService::decryptBytesWithKey(const QString& encryptedText, QByteArrayView keyText)
{
    if (encryptedText.isEmpty())
        return SecretBuffer();
    return withPrefix(kKeyDecryptionFailed,
                      [&] { return openSealed(encryptedText, asBytes(derivedKey(keyText).data())); });
}

SecretBuffer EncryptionService::getOrCreateKeyString()
{
    // This may create and store the vault key; the result is its 44-character base64.
    return base64Of(sessionVaultKey());
}

SecretBuffer EncryptionService::getKeyString()
{
    const VaultKey* key = storedSessionVaultKey();
    // An empty buffer when no key is stored; no key is created.
    return key ? base64Of(*key) : SecretBuffer();
}

struct CipherPass::State
{
    // The prefixes for seal and open failures, chosen by the factories below.
    const char* sealPrefix;
    const char* openPrefix;
    // None for this device's vault key until the first value reads it.
    std::optional<VaultKey> key;
    // Both contexts start empty and are built on the first seal or open, each under the pass's
    // key.
    CipherContext sealing{nullptr, &EVP_CIPHER_CTX_free};
    CipherContext opening{nullptr, &EVP_CIPHER_CTX_free};
    // IVs not handed out yet, from one draw of the secure generator; each is used once.
    static constexpr qsizetype kIvsPerDraw = 256;
    // 256 IVs of 12 bytes each, so every draw fills 3072 bytes.
    std::array<char, kIvSize * kIvsPerDraw> ivs{};
    // Starting at the end makes the first freshIv draw a batch.
    qsizetype nextIv = kIvsPerDraw;

    const unsigned char* keyBytes()
    {
        // The session key, which may be created here, is copied on first use, so a later
        // forgetVaultKey does not affect this pass.
        if (!key)
            key.emplace(QByteArrayView(reinterpret_cast<const char*>(sessionVaultKey().data()), VaultKey::kSize));
        return key->data();
    }

    const char* freshIv()
    {
        if (nextIv == kIvsPerDraw) {
            // Example: the first seal draws a batch and takes IV 0; the 257th finds nextIv at 256
            // and draws again.
            SecureBytes::fillRandom(ivs.data(), qsizetype(ivs.size()));
            nextIv = 0;
        }
        // An IV is consumed even if sealing then fails, so no IV of a batch is handed out twice.
        return ivs.data() + kIvSize * nextIv++;
    }
};

// The special members are defined here, where State is complete, as unique_ptr's deleter requires.
CipherPass::CipherPass(std::unique_ptr<State> state) : m_state(std::move(state)) {}
CipherPass::CipherPass(CipherPass&& other) noexcept = default;
CipherPass& CipherPass::operator=(CipherPass&& other) noexcept = default;
CipherPass::~CipherPass() = default;

CipherPass CipherPass::underVaultKey()
{
    // No key yet: keyBytes reads the session key when the first value needs it.
    return CipherPass(std::make_unique<State>(State{kEncryptionFailed, kDecryptionFailed, std::nullopt}));
}

// The pass holds a copy of its own, so the caller's key may go before the pass does.
static std::optional<VaultKey> copyOf(const VaultKey& key)
{
    return std::optional<VaultKey>(QByteArrayView(reinterpret_cast<const char*>(key.data()), VaultKey::kSize));
}

CipherPass CipherPass::underVaultKey(const VaultKey& key)
{
    // This uses the same prefixes as EncryptionService's seal and open under the vault key.
    return CipherPass(std::make_unique<State>(State{kEncryptionFailed, kDecryptionFailed, copyOf(key)}));
}

CipherPass CipherPass::underKey(const VaultKey& key)
{
    // This uses the prefixes of keyed sealing and of opening with a key string.
    return CipherPass(std::make_unique<State>(State{kKeyEncryptionFailed, kKeyStringDecryptionFailed, copyOf(key)}));
}

QString CipherPass::seal(QByteArrayView plainBytes)
{
    if (plainBytes.isEmpty())
        return QString();
    State& state = *m_state;
    return withPrefix(state.sealPrefix, [&] {
        // The key schedule is set up once per pass, after which each value only sets its new IV.
        if (!state.sealing)
            state.sealing = sealingContext(state.keyBytes());
        return sealInContext(state.sealing.get(), state.freshIv(), plainBytes);
    });
}

SecretBuffer CipherPass::open(const QString& encryptedText)
{
    if (encryptedText.isEmpty())
        return SecretBuffer();
    State& state = *m_state;
    return withPrefix(state.openPrefix, [&] {
        if (!state.opening)
            state.opening = openingContext(state.keyBytes());
        // The opening context is reused in the same way, with each text bringing its own IV.
        return openInContext(state.opening.get(), encryptedText);
    });
}
