#include "core/totp/totp_code_pass.h"
#include "core/totp/totp_store.h"
#include "platform/linux/zxing_qr_codes.h"
#include "platform_fixture.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <liboath/oath.h>

namespace {

constexpr int kAccounts = 500;
constexpr char kRawSecret[] = "12345678901234567890";

// One refresh tick of the authenticator tab: every account's secret decrypted and its code computed.
void BM_TotpTabRefresh500(benchmark::State& state)
{
    PlatformFixture platform;
    platform.useVaultKey('k');
    QList<TotpAccountDraft> drafts;
    for (int index = 0; index < kAccounts; ++index) {
        TotpAccountDraft draft;
        draft.issuer = QStringLiteral("Service %1").arg(index);
        draft.secret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQ%1").arg(index % 8 + 2);
        drafts.append(draft);
    }
    QList<TotpItem> items;
    for (const TotpAccountDraft& draft : drafts)
        items.append(TotpStore::addFromDraft(draft));
    for (auto _ : state)
        benchmark::DoNotOptimize(TotpCodePass::compute(items));
}
BENCHMARK(BM_TotpTabRefresh500)->Unit(benchmark::kMillisecond);

// The same number of codes by liboath from raw key bytes, without decryption: the floor.
void BM_Liboath500Codes(benchmark::State& state)
{
    char code[7] = {};
    for (auto _ : state) {
        for (int index = 0; index < kAccounts; ++index) {
            oath_totp_generate(kRawSecret, sizeof(kRawSecret) - 1, std::time(nullptr), 30, 0, 6, code);
            benchmark::DoNotOptimize(code);
        }
    }
}
BENCHMARK(BM_Liboath500Codes)->Unit(benchmark::kMillisecond);

// A 12-megapixel photo: noise with a QR code printed somewhere in it, as a phone would take it.
QImage photoWithCode()
{
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int grey = 100 + int(random.bounded(80));
            line[x] = qRgb(grey, grey, grey);
        }
    }
    QPainter painter(&photo);
    painter.drawImage(QRect(1400, 900, 900, 900),
                      ZxingQrCodes().render(QStringLiteral("otpauth://totp/ACME:alice?secret=JBSWY3DPEHPK3PXP"), 300));
    return photo;
}

void BM_DecodeQrFrom12MegapixelPhoto(benchmark::State& state)
{
    const QImage photo = photoWithCode();
    const ZxingQrCodes codes;
    for (auto _ : state) {
        const QStringList texts = codes.decode(photo);
        if (texts.isEmpty())
            state.SkipWithError("no code found");
        benchmark::DoNotOptimize(texts);
    }
}
BENCHMARK(BM_DecodeQrFrom12MegapixelPhoto)->Unit(benchmark::kMillisecond);

// Only the conversion to grey that every decode starts with: the floor of the decode.
void BM_GreyOf12MegapixelPhoto(benchmark::State& state)
{
    const QImage photo = photoWithCode();
    for (auto _ : state)
        benchmark::DoNotOptimize(photo.convertToFormat(QImage::Format_Grayscale8));
}
BENCHMARK(BM_GreyOf12MegapixelPhoto)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
