// The vault tab with a large vault (10,000 entries in 200 categories), offscreen: from making the
// page to its first painted frame, and one keystroke in its search field (filter, layout and the
// repaint). The counters give the widgets alive in the page and the process's resident memory.
#include "core/crypto/encryption_service.h"
#include "core/vault/vault_repository.h"
#include "platform_fixture.h"
#include "screens/vault/vault_list_view.h"
#include "screens/vault/vault_page.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

constexpr int kCategories = 200;
constexpr int kEntriesPerCategory = 50;

const char* const kWords[] = {"mail",  "bank",   "shop", "cloud", "forum", "game",  "travel", "work",
                              "photo", "social", "news", "music", "video", "store", "school", "health"};

// Ten thousand entries with real cipher texts, made once; `variant` changes one title so that each
// run reads the document anew rather than the repository's copy.
QString largeVault(int variant)
{
    static const nlohmann::ordered_json base = [] {
        const QString password = EncryptionService::encryptPassword(QStringLiteral("S3cret-passw0rd!"));
        nlohmann::ordered_json vault = nlohmann::ordered_json::object();
        for (int c = 0; c < kCategories; ++c) {
            nlohmann::ordered_json entries = nlohmann::ordered_json::array();
            for (int e = 0; e < kEntriesPerCategory; ++e) {
                const std::string title = std::string(kWords[(c + e) % 16]) + " account " + std::to_string(e);
                entries.push_back({{"title", title},
                                   {"password", password.toStdString()},
                                   {"description", std::string("login for ") + kWords[(c * 7 + e) % 16]},
                                   {"updatedTime", "2026-01-01T10:00:00.000"}});
            }
            vault[std::string(kWords[c % 16]) + " " + std::to_string(c)] = entries;
        }
        return vault;
    }();
    nlohmann::ordered_json vault = base;
    vault.begin().value()[0]["title"] = "first " + std::to_string(variant);
    return QString::fromStdString(vault.dump());
}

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
        platform.keyValueStore().setString(QStringLiteral("vault_categories"), largeVault(++variant));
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
    platform.keyValueStore().setString(QStringLiteral("vault_categories"), largeVault(0));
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
