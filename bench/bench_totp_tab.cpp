// The authenticator tab: its refresh of every code against liboath, the QR decode of a photo, and
// the tab itself at 2,000 accounts, offscreen: built to its first painted frame, one search
// keystroke and the search cleared (each with its repaint), and its one-second tick.
#include "core/totp/totp_code_pass.h"
#include "core/totp/totp_store.h"
#include "platform/linux/zxing_qr_codes.h"
#include "platform_fixture.h"
#include "screens/authenticator/totp_page.h"
#include "seeded_stores.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <liboath/oath.h>
#include <malloc.h>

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
    const qint64 now = platform.clock().now().toSecsSinceEpoch();
    for (auto _ : state)
        benchmark::DoNotOptimize(TotpCodePass::compute(items, now));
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

constexpr int kTabAccounts = 2000;

std::size_t allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The tab as tab 3 of the navigation shows it, in a wide window.
std::unique_ptr<TotpPage> openTab()
{
    auto page = std::make_unique<TotpPage>([](int) {}, [](TabNavigation::TabSelectedCallback) {});
    page->resize(1200, 800);
    page->show();
    QCoreApplication::processEvents();
    page->repaint();
    return page;
}

// The accounts, with the clock at the start of a 30-second period.
struct TabSetup
{
    PlatformFixture platform;

    TabSetup()
    {
        platform.useVaultKey('k');
        SeededStores::addAccounts(kTabAccounts);
        platform.clock().setNow(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    }
};

// Everything the page left for later (cards given back, deleted widgets) is part of the step.
void settle(QWidget& page)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    page.repaint();
}

void BM_TotpTabBuild2000(benchmark::State& state)
{
    TabSetup setup;
    for (auto _ : state) {
        const std::size_t before = allocatedBytes();
        std::unique_ptr<TotpPage> page = openTab();
        state.PauseTiming();
        state.counters["KiBPerAccount"] = double(allocatedBytes() - before) / 1024.0 / kTabAccounts;
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TotpTabBuild2000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One key typed into the empty search field: "7" keeps about a quarter of the accounts.
void BM_TotpSearchKeystroke2000(benchmark::State& state)
{
    TabSetup setup;
    std::unique_ptr<TotpPage> page = openTab();
    auto* field = page->findChild<QLineEdit*>(QStringLiteral("totpSearch"));
    for (auto _ : state) {
        field->setText(QStringLiteral("7"));
        settle(*page);
        state.PauseTiming();
        field->clear();
        settle(*page);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TotpSearchKeystroke2000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The search emptied again, so that every account shows.
void BM_TotpSearchCleared2000(benchmark::State& state)
{
    TabSetup setup;
    std::unique_ptr<TotpPage> page = openTab();
    auto* field = page->findChild<QLineEdit*>(QStringLiteral("totpSearch"));
    for (auto _ : state) {
        state.PauseTiming();
        field->setText(QStringLiteral("7"));
        settle(*page);
        state.ResumeTiming();
        field->clear();
        settle(*page);
    }
}
BENCHMARK(BM_TotpSearchCleared2000)->Unit(benchmark::kMillisecond)->Iterations(5);

// One tick a second for a whole period of 30 seconds, one of which starts a new period: the mean
// is the tab's cost per second while nothing else happens, so 1 ms is 0.1 % of one core.
void BM_TotpTabTick2000(benchmark::State& state)
{
    TabSetup setup;
    std::unique_ptr<TotpPage> page = openTab();
    for (auto _ : state) {
        setup.platform.clock().advance(1000);
        page->refreshCodes();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_TotpTabTick2000)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
