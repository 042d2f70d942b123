/*
 * Times one encrypt-then-decrypt round trip of the same 16-byte password, first through the
 * encryption service and then straight through OpenSSL's EVP calls. The bare version fetches the
 * cipher and makes its key once, outside the timed loop, but makes and frees both cipher contexts
 * on every iteration.
 */
#include "core/crypto/encryption_service.h"
#include "platform_fixture.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

// What the service adds over the cipher itself: the key held for the session, the IV, base64 and
// UTF-8. The baseline does the same AES-256-GCM work on the same 16 bytes with nothing around it.

namespace {

const QString kPassword = QStringLiteral("correct-horse-16");

void BM_ServiceEncryptDecrypt(benchmark::State& state)
{
    PlatformFixture platform;
    // Called once before the loop, so whatever it sets up is not timed.
    EncryptionService::getOrCreateKeyString();
    for (auto _ : state) {
        const QString encrypted = EncryptionService::encryptPassword(kPassword);
        SecretBuffer plain = EncryptionService::decryptPassword(encrypted);
        benchmark::DoNotOptimize(plain.data());
    }
}
BENCHMARK(BM_ServiceEncryptDecrypt);

void BM_BareOpenSslEncryptDecrypt(benchmark::State& state)
{
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    unsigned char key[32];
    RAND_bytes(key, sizeof key);
    const QByteArray plain = kPassword.toUtf8();
    const int size = static_cast<int>(plain.size());
    const auto* input = reinterpret_cast<const unsigned char*>(plain.constData());
    unsigned char iv[12];
    unsigned char sealed[64];
    unsigned char tag[16];
    unsigned char opened[64];

    for (auto _ : state) {
        int length = 0;
        // A fresh IV on every round, since GCM must never reuse an IV under one key.
        RAND_bytes(iv, sizeof iv);
        EVP_CIPHER_CTX* encrypt = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex2(encrypt, cipher, key, iv, nullptr);
        EVP_EncryptUpdate(encrypt, sealed, &length, input, size);
        EVP_EncryptFinal_ex(encrypt, sealed + length, &length);
        EVP_CIPHER_CTX_ctrl(encrypt, EVP_CTRL_GCM_GET_TAG, sizeof tag, tag);
        EVP_CIPHER_CTX_free(encrypt);

        EVP_CIPHER_CTX* decrypt = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex2(decrypt, cipher, key, iv, nullptr);
        // GCM adds no padding, so the sealed text is also `size` (16) bytes long.
        EVP_DecryptUpdate(decrypt, opened, &length, sealed, size);
        EVP_CIPHER_CTX_ctrl(decrypt, EVP_CTRL_GCM_SET_TAG, sizeof tag, tag);
        // This is 1 only when the tag matches.
        const int ok = EVP_DecryptFinal_ex(decrypt, opened + length, &length);
        EVP_CIPHER_CTX_free(decrypt);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(opened);
    }
    EVP_CIPHER_free(cipher);
}
BENCHMARK(BM_BareOpenSslEncryptDecrypt);

} // namespace

BENCHMARK_MAIN();
