// The vault tab with a large vault (10,000 entries in 200 categories): from making the page to its
// first painted frame, and keystrokes in its search field, each from the key event to the frame
// that shows its hits: the first key typed into a page just opened, and then typing on and
// deleting again. On an X server (scripts/bench starts one) a keystroke's frame counts once it is on
// the screen, as the user sees it; without a display the page is drawn offscreen. The counters give
// the slowest keystroke's wall-clock time, the widgets alive in the page and the process's resident
// memory.
//
// And the unlock as the user lives it: the tab frame made with a vault of 10,000 or 100,000
// entries, and a key typed into the vault's search at the moment its first frame is drawn, a few
// tens of milliseconds later, a quarter of a second later, when the rows out of view are being
// made, while the frame goes on with what it does after that frame, or three seconds later, when
// all of that is done. The time runs from the moment the key is typed to the frame that shows its
// hits on the screen; the counters give the median and the slowest of the runs.
#include "app/main_navigation.h"
#include "core/search/quick_search_query.h"
#include "core/vault/vault_repository.h"
#include "core/vault/vault_search.h"
#include "first_frame_probe.h"
#include "platform_fixture.h"
#include "screens/vault/vault_list_view.h"
#include "screens/vault/vault_page.h"
#include "seeded_stores.h"
#include "widget_benchmarks_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>
#include <vector>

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

QLineEdit* searchField(const VaultPage& page)
{
    return page.findChild<QLineEdit*>(QStringLiteral("vaultSearchField"));
}

// Lets the page finish what it does after its first frame, as it would before anyone can type.
void settle()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// One key pressed in the field, up to the end of the frame that painted the list anew; answers the
// wall-clock milliseconds that took.
double typeToFrame(QLineEdit& field, int key, const QString& text)
{
    QElapsedTimer clock;
    clock.start();
    bool painted = false;
    const FirstFrameProbe probe(
        [](const QWidget& widget) {
            return widget.parent() && widget.parent()->objectName() == QLatin1String("vaultList");
        },
        [&painted] { painted = true; });
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&field, &press);
    while (!painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return double(clock.nsecsElapsed()) / 1e6;
}

// "b" into the empty field: 1,723 hits, the first search of the page.
void BM_VaultSearchFirstKeystroke(benchmark::State& state)
{
    PlatformFixture platform;
    platform.keyValueStore().setString(QStringLiteral("vault_categories"), SeededStores::largeVault(0));
    double slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<VaultPage> page;
        openPage(page);
        settle();
        state.ResumeTiming();
        slowest = std::max(slowest, typeToFrame(*searchField(*page), Qt::Key_B, QStringLiteral("b")));
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["slowestMs"] = slowest;
}
BENCHMARK(BM_VaultSearchFirstKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_VaultSearchKeystroke(benchmark::State& state)
{
    PlatformFixture platform;
    platform.keyValueStore().setString(QStringLiteral("vault_categories"), SeededStores::largeVault(0));
    std::unique_ptr<VaultPage> page;
    openPage(page);
    settle();
    QLineEdit& field = *searchField(*page);
    // Typing "account 1", deleting it again, and so on: narrowing and widening keystrokes alike.
    const QString typed = QStringLiteral("account 1");
    qsizetype length = 0;
    bool typing = true;
    double slowest = 0;
    for (auto _ : state) {
        const double milliseconds = typing
                                        ? typeToFrame(field, typed.at(length).toUpper().unicode(), typed.mid(length, 1))
                                        : typeToFrame(field, Qt::Key_Backspace, QString());
        slowest = std::max(slowest, milliseconds);
        length += typing ? 1 : -1;
        if (length == typed.size() || length == 0)
            typing = !typing;
    }
    state.counters["slowestMs"] = slowest;
    state.counters["widgets"] = double(page->findChildren<QWidget*>().size());
    state.counters["rssMB"] = residentMegabytes();
}
BENCHMARK(BM_VaultSearchKeystroke)->Unit(benchmark::kMillisecond);

bool isVaultList(const QWidget& widget)
{
    return widget.parent() && widget.parent()->objectName() == QLatin1String("vaultList");
}

// Makes the tab frame, as an unlock does, and types "b" into the vault's search `delay`
// milliseconds after the vault's first frame; answers the wall-clock milliseconds from that moment
// to the frame on the screen that shows the hits. A window busy at that moment takes the key only
// when it is free again, which counts.
//
// The key comes from a thread of its own that sleeps until the moment, as a key from the X server
// wakes the window at once. A timer of the window's own would not do: the kernel lets a poll's
// timeout run late by a thousandth of its length, 3 ms of a 3 s wait, and that is not the app's.
double keyAfterUnlock(int delay)
{
    using Clock = std::chrono::steady_clock;
    QWidget window;
    window.resize(1200, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    bool vaultDrawn = false;
    const FirstFrameProbe firstFrame(isVaultList, [&vaultDrawn] { vaultDrawn = true; });
    layout->addWidget(new MainNavigation);
    window.show();
    while (!vaultDrawn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    const Clock::time_point keyTyped = Clock::now() + std::chrono::milliseconds(delay);
    QLineEdit* field = window.findChild<QLineEdit*>(QStringLiteral("vaultSearchField"));
    // The add button goes as the hits are shown, and comes back only when the search is left.
    const QWidget* addButton = window.findChild<QWidget*>(QStringLiteral("vaultAddCategoryButton"));
    bool hitsDrawn = false;
    const FirstFrameProbe hitsFrame(
        [field, addButton](const QWidget& widget) {
            return isVaultList(widget) && field->text() == u"b" && addButton->isHidden();
        },
        [&hitsDrawn] { hitsDrawn = true; });
    std::thread keyboard([field, keyTyped] {
        std::this_thread::sleep_until(keyTyped);
        QCoreApplication::postEvent(field,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
    });
    while (!hitsDrawn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    keyboard.join();
    return std::chrono::duration<double, std::milli>(Clock::now() - keyTyped).count();
}

void BM_VaultSearchKeyAfterUnlock(benchmark::State& state)
{
    PlatformFixture platform;
    platform.useVaultKey('k');
    const int entries = int(state.range(0));
    platform.keyValueStore().setString(QStringLiteral("vault_categories"),
                                       SeededStores::largeVault(0, entries / SeededStores::kEntriesPerCategory));
    std::vector<double> times;
    for (auto _ : state) {
        const double milliseconds = keyAfterUnlock(int(state.range(1)));
        times.push_back(milliseconds);
        state.SetIterationTime(milliseconds / 1e3);
    }
    std::sort(times.begin(), times.end());
    state.counters["medianMs"] = times[times.size() / 2];
    state.counters["slowestMs"] = times.back();
}
BENCHMARK(BM_VaultSearchKeyAfterUnlock)
    ->ArgNames({"entries", "delayMs"})
    ->ArgsProduct({{10'000, 100'000}, {0, 30, 60, 250, 3000}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

using namespace Qt::StringLiterals;

// The search alone at 100,000 entries: the first key of a search, which reads the whole vault, one
// letter found in a few entries ("b") or in nearly all ("t") after the other. The reference passes
// once over the same texts, lowered beforehand.
const QStringList kFirstKeys[] = {{u"b"_s, u"k"_s}, {u"t"_s, u"a"_s}};

// The seeded vault's texts, 2,000 categories of them.
QList<VaultCategory> searchedVault()
{
    QList<VaultCategory> categories;
    for (int c = 0; c < 2'000; ++c) {
        VaultCategory category{QString::fromStdString(SeededStores::categoryName(c)), {}};
        for (int e = 0; e < SeededStores::kEntriesPerCategory; ++e) {
            category.entries.append(
                VaultEntry{{VaultEntry::kTitle, QString::fromStdString(SeededStores::entryTitle(c, e))},
                           {VaultEntry::kPassword, u"c2VhbGVkIHRleHQgb2YgdGhlIHBhc3N3b3Jk"_s},
                           {VaultEntry::kDescription, QString::fromStdString(SeededStores::entryDescription(c, e))}});
        }
        categories.append(category);
    }
    return categories;
}

void BM_VaultSearchFirstKey(benchmark::State& state)
{
    VaultSearch search;
    search.setCategories(searchedVault());
    search.prepare();
    const QStringList& keys = kFirstKeys[state.range(0)];
    qsizetype typed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(search.filter(keys.at(typed++ % keys.size())));
}
BENCHMARK(BM_VaultSearchFirstKey)->ArgName("mostEntries")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_VaultOnePassFilter(benchmark::State& state)
{
    QList<SearchableEntry> entries;
    for (const VaultCategory& category : searchedVault()) {
        for (const VaultEntry& entry : category.entries)
            entries.append(
                SearchableEntry::lowered(category.name, entry.title(), entry.value(VaultEntry::kDescription)));
    }
    const QStringList& keys = kFirstKeys[state.range(0)];
    qsizetype typed = 0;
    for (auto _ : state) {
        const QString& key = keys.at(typed++ % keys.size());
        QList<qsizetype> hits;
        for (qsizetype position = 0; position < entries.size(); ++position) {
            if (QuickSearchQuery::matchesTerm(entries.at(position), key))
                hits.append(position);
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_VaultOnePassFilter)->ArgName("mostEntries")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
