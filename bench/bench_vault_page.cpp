// The vault tab with a large vault (10,000 entries in 200 categories), offscreen: from making the
// page to its first painted frame, and one keystroke in its search field (filter, layout and the
// repaint). The counters give the widgets alive in the page and the process's resident memory.
#include "core/vault/vault_repository.h"
#include "platform_fixture.h"
#include "screens/vault/vault_list_view.h"
#include "screens/vault/vault_page.h"
#include "seeded_stores.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void openPage(std::unique_ptr<VaultPage>& page)
{
    page = std::make_unique<VaultPage>(TabNavigation::Navigate{}, TabNavigation::RegisterTabSelectedCallback{});
    page->resize(1200, 800);
    page->show();
    QCoreApplication::processEvents();
    // grab() lays out and paints the whole page: the first frame.
    benchmark::DoNotOptimize(page->grab());
}

void BM_VaultPageFirstFrame(benchmark::State& state)
{
    PlatformFixture platform;
    int variant = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform.keyValueStore().setString(QStringLiteral("vault_categories"), SeededStores::largeVault(++variant));
        std::unique_ptr<VaultPage> page;
        state.ResumeTiming();
        openPage(page);
        state.PauseTiming();
        state.counters["widgets"] = double(page->findChildren<QWidget*>().size());
        state.counters["liveCardsAndRows"] = double(page->list()->liveWidgetCount());
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VaultPageFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_VaultSearchKeystroke(benchmark::State& state)
{
    PlatformFixture platform;
    platform.keyValueStore().setString(QStringLiteral("vault_categories"), SeededStores::largeVault(0));
    std::unique_ptr<VaultPage> page;
    openPage(page);
    auto* field = page->findChild<QLineEdit*>(QStringLiteral("vaultSearchField"));
    // Typing "account 1", deleting it again, and so on: narrowing and widening keystrokes alike.
    const QString typed = QStringLiteral("account 1");
    qsizetype length = 0;
    bool typing = true;
    for (auto _ : state) {
        length += typing ? 1 : -1;
        if (length == typed.size() || length == 0)
            typing = !typing;
        field->setText(typed.left(length));
        page->list()->viewport()->repaint();
    }
    state.counters["widgets"] = double(page->findChildren<QWidget*>().size());
    state.counters["rssMB"] = residentMegabytes();
}
BENCHMARK(BM_VaultSearchKeystroke)->Unit(benchmark::kMillisecond);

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
