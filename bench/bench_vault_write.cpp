// The vault tab's changes over a large vault stored in SQLite, as the app stores it: an entry's title
// edited, a category renamed, an entry moved to another category and an entry deleted, at 10,000
// and 100,000 entries, each once with the write on the window's thread and once in the background.
// The time counted runs from the change to the frame on the screen that shows it; the run goes on
// until the write has landed. Meanwhile another thread asks the window every 2 ms, as the window
// manager's ping does: the longest the window took to answer is the slowest stall. The counters
// give the median and the slowest frame and the slowest stall of the runs.
#include "core/links/vault_category_operations.h"
#include "core/links/vault_entry_operations.h"
#include "core/links/vault_tab_state.h"
#include "core/vault/vault_repository.h"
#include "first_frame_probe.h"
#include "platform/linux/sqlite_key_value_store.h"
#include "platform/platform.h"
#include "platform_fixture.h"
#include "screens/vault/vault_page.h"
#include "seeded_stores.h"
#include "widget_benchmarks_main.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum class Change { EntryTitle, CategoryName, Move, Delete };

// Asks the window every 2 ms from a thread of its own and keeps the longest wait for an answer.
class Pinger
{
public:
    Pinger()
        : m_thread([this] {
              while (!m_stop) {
                  const Clock::time_point sent = Clock::now();
                  QMetaObject::invokeMethod(
                      qApp,
                      [slowest = m_slowest, sent] {
                          *slowest = std::max(*slowest,
                                              std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                      },
                      Qt::QueuedConnection);
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          })
    {
    }
    ~Pinger() { stop(); }

    // The longest wait, once every ping sent has been answered.
    double stop()
    {
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
            QCoreApplication::processEvents();
        }
        return *m_slowest;
    }

private:
    std::shared_ptr<double> m_slowest = std::make_shared<double>(0);
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool inVaultList(const QWidget& widget)
{
    for (const QObject* ancestor = widget.parent(); ancestor; ancestor = ancestor->parent()) {
        if (ancestor->objectName() == QLatin1String("vaultList"))
            return true;
    }
    return false;
}

void makeChange(Change change, VaultTabState& tab, int round)
{
    const VaultCategory& first = tab.categories().at(0);
    const quint64 uid = first.entries.at(0).uid();
    switch (change) {
    case Change::EntryTitle: {
        VaultEntryChange edit;
        edit.title = QStringLiteral("edited %1").arg(round);
        VaultEntryOperations(tab).updateEntry(
            uid, edit, [](const VaultAnswer&) {}, [](bool) {});
        break;
    }
    case Change::CategoryName:
        static_cast<void>(
            VaultCategoryOperations(tab).renameCategory(first.name, QStringLiteral("renamed %1").arg(round)));
        break;
    case Change::Move:
        VaultEntryOperations(tab).moveEntry(uid, tab.categories().at(1).name);
        break;
    case Change::Delete:
        VaultEntryOperations(tab).deleteEntry(uid, [](const QString&, const VaultAnswer& answer) { answer(true); });
        break;
    }
}

void BM_VaultChangeToFrame(benchmark::State& state)
{
    PlatformFixture platform;
    platform.useVaultKey('k');
    QTemporaryDir directory;
    Platform::setKeyValueStore(std::make_unique<SqliteKeyValueStore>(directory.filePath(QStringLiteral("store"))));
    KeyValueStore& store = Platform::keyValueStore();
    const int entries = int(state.range(0));
    store.setString(VaultDocument::kStorageKey,
                    SeededStores::largeVault(0, entries / SeededStores::kEntriesPerCategory));

    VaultPage page(TabNavigation::Navigate{}, TabNavigation::RegisterTabSelectedCallback{});
    page.resize(1200, 800);
    page.show();
    VaultTabState tab(VaultRepository::instance());
    tab.setWritesInBackground(state.range(2) != 0);
    tab.load();
    const auto settle = [] {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(300);
        while (Clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    settle();

    std::vector<double> frames;
    double slowestStall = 0;
    int round = 0;
    for (auto _ : state) {
        const quint64 before = store.keyRevision(VaultDocument::kStorageKey);
        bool painted = false;
        const FirstFrameProbe probe(inVaultList, [&painted] { painted = true; });
        Pinger pinger;
        const Clock::time_point start = Clock::now();
        makeChange(Change(state.range(1)), tab, ++round);
        while (!painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double frame = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        while (store.keyRevision(VaultDocument::kStorageKey) == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The write's end is taken in on the event loop too.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        slowestStall = std::max(slowestStall, pinger.stop());
        frames.push_back(frame);
        state.SetIterationTime(frame / 1e3);
        if (!tab.categories().at(0).name.startsWith(u'r') && Change(state.range(1)) == Change::CategoryName)
            state.SkipWithError("the rename was not shown");
    }
    std::sort(frames.begin(), frames.end());
    state.counters["medianMs"] = frames[frames.size() / 2];
    state.counters["slowestMs"] = frames.back();
    state.counters["slowestStallMs"] = slowestStall;
    VaultRepository::instance().finishWrites();
}
BENCHMARK(BM_VaultChangeToFrame)
    ->ArgNames({"entries", "change", "background"})
    ->ArgsProduct({{10'000, 100'000}, {0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
