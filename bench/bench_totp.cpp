#include "core/crypto/encryption_service.h"
#include "core/totp/totp_item.h"
#include "core/totp/totp_service.h"
#include "core/totp/totp_store.h"
#include "platform/clock.h"
#include "platform/linux/libsecret_secure_store.h"
#include "platform/platform.h"

#include <QDateTime>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <liboath/oath.h>
#include <memory>

namespace {

// RFC 6238's SHA-1 test key, as Base32 for the app and as raw bytes for liboath.
const QString kSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
constexpr char kRawSecret[] = "12345678901234567890";
constexpr std::size_t kRawSecretLength = sizeof(kRawSecret) - 1;
constexpr int kDigits = 6;
constexpr int kPeriod = 30;

// Code generation needs epoch seconds only; this clock skips the local-time conversion.
class UtcClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

// What the authenticator tab does once a second per account: Base32 secret in, current code out.
void BM_TotpServiceGenerateCode(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TotpService::generateCode(kSecret, u"SHA1", kDigits, kPeriod));
}
BENCHMARK(BM_TotpServiceGenerateCode);

// The same without reading the clock.
void BM_TotpServiceGenerateCodeAt(benchmark::State& state)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (auto _ : state)
        benchmark::DoNotOptimize(TotpService::generateCodeAt(kSecret, u"SHA1", kDigits, kPeriod, now));
}
BENCHMARK(BM_TotpServiceGenerateCodeAt);

// liboath from already decoded key bytes: less work than the app's call, which also decodes Base32.
void BM_LiboathTotpGenerate(benchmark::State& state)
{
    char code[kDigits + 1] = {};
    for (auto _ : state) {
        oath_totp_generate(kRawSecret, kRawSecretLength, std::time(nullptr), kPeriod, OATH_TOTP_DEFAULT_START_TIME,
                           kDigits, code);
        benchmark::DoNotOptimize(code);
    }
}
BENCHMARK(BM_LiboathTotpGenerate);

// liboath doing the app's whole job: Base32 decoding and the code.
void BM_LiboathTotpGenerateFromBase32(benchmark::State& state)
{
    const QByteArray base32 = kSecret.toLatin1();
    char code[kDigits + 1] = {};
    for (auto _ : state) {
        char* key = nullptr;
        size_t keyLength = 0;
        oath_base32_decode(base32.constData(), static_cast<size_t>(base32.size()), &key, &keyLength);
        oath_totp_generate(key, keyLength, std::time(nullptr), kPeriod, OATH_TOTP_DEFAULT_START_TIME, kDigits, code);
        std::free(key);
        benchmark::DoNotOptimize(code);
    }
}
BENCHMARK(BM_LiboathTotpGenerateFromBase32);

// What the authenticator tab pays per account and second: the encrypted secret opened under the
// vault key, then the code. The key lives in a real keyring (scripts/bench starts a private one);
// the first code reads it from there, every later one uses the key held for the session.
void BM_TotpStoreCurrentCodeWithKeyring(benchmark::State& state)
{
    Platform::setSecureStore(std::make_unique<LibsecretSecureStore>(QStringLiteral("com.quillbox.bench")));
    TotpItem item;
    try {
        item.encryptedSecret = EncryptionService::encryptPassword(kSecret);
        TotpStore::currentCodeForItem(item);
    } catch (const std::exception& error) {
        state.SkipWithError((std::string("needs an unlocked Secret Service: ") + error.what()).c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(TotpStore::currentCodeForItem(item));
    EncryptionService::forgetVaultKey();
}
BENCHMARK(BM_TotpStoreCurrentCodeWithKeyring);

void BM_TotpServiceGenerateCodeSha512(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TotpService::generateCode(kSecret, u"SHA512", kDigits, kPeriod));
}
BENCHMARK(BM_TotpServiceGenerateCodeSha512);

} // namespace

int main(int argc, char** argv)
{
    Platform::setClock(std::make_unique<UtcClock>());
    oath_init();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    oath_done();
    Platform::reset();
    return 0;
}
