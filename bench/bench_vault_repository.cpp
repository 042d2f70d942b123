#include "core/links/vault_entry_operations.h"
#include "core/links/vault_tab_state.h"
#include "core/vault/vault_repository.h"
#include "platform_fixture.h"

#include <benchmark/benchmark.h>

// The vault tab over a vault of 10,000 entries in 200 categories: loading it newest first, storing
// one edit, another tab following that edit, and asking for the document while nothing changed.

namespace {

constexpr int kEntries = 10000;
constexpr int kCategories = 200;

// Entries of the size a real vault holds, stored in no particular order of time, so the load has
// to sort. `variant` changes one title, so the repository reads the vault anew.
QString vaultText(int variant)
{
    VaultDocument document;
    for (int i = 0; i < kCategories; ++i)
        document.categories().append(VaultCategory{QStringLiteral("Category %1").arg(i), {}});
    for (int i = 0; i < kEntries; ++i) {
        const int scrambled = (i * 7919) % kEntries;
        document.categories()[i % kCategories].entries.append(VaultEntry{
            {VaultEntry::kTitle, QStringLiteral("site-%1.example.com").arg(i == 0 ? variant : i)},
            {VaultEntry::kPassword, QString(60, u'A')},
            {VaultEntry::kDescription, QStringLiteral(u"Konto Nummer %1 – privat").arg(i)},
            {VaultEntry::kUpdatedTime, QStringLiteral("2024-01-01T00:00:00.000")
                                           .replace(11, 8,
                                                    QStringLiteral("%1:%2:%3")
                                                        .arg(scrambled / 3600 % 24, 2, 10, QChar(u'0'))
                                                        .arg(scrambled / 60 % 60, 2, 10, QChar(u'0'))
                                                        .arg(scrambled % 60, 2, 10, QChar(u'0')))},
        });
    }
    return document.toText();
}

void BM_LoadNewestFirst(benchmark::State& state)
{
    PlatformFixture platform;
    const QString texts[2] = {vaultText(-1), vaultText(-2)};
    VaultTabState tab(VaultRepository::instance());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform.keyValueStore().setString(VaultDocument::kStorageKey, texts[++round % 2]);
        state.ResumeTiming();
        tab.load();
        if (tab.loadFailed() || tab.categories().size() != kCategories)
            state.SkipWithError("the vault did not load");
    }
}

// One finished edit of a description: checks, the write of the whole vault, and the tab showing it.
void editOneEntry(benchmark::State& state, VaultTabState& tab, int round)
{
    const quint64 uid = tab.categories().at(round % kCategories).entries.at(round % 7).uid();
    VaultEntryChange change;
    change.description = QStringLiteral("edited %1").arg(round);
    bool stored = false;
    VaultEntryOperations(tab).updateEntry(
        uid, change, [](const VaultAnswer&) {}, [&](bool result) { stored = result; });
    if (!stored)
        state.SkipWithError("the edit was not stored");
}

void BM_SaveAfterOneEdit(benchmark::State& state)
{
    PlatformFixture platform;
    platform.keyValueStore().setString(VaultDocument::kStorageKey, vaultText(-1));
    VaultTabState tab(VaultRepository::instance());
    tab.load();
    int round = 0;
    for (auto _ : state)
        editOneEntry(state, tab, ++round);
}

// The edit as above while a second tab follows the repository: it has reloaded when the edit
// returns.
void BM_EditSeenByAnotherTab(benchmark::State& state)
{
    PlatformFixture platform;
    platform.keyValueStore().setString(VaultDocument::kStorageKey, vaultText(-1));
    VaultTabState tab(VaultRepository::instance());
    VaultTabState listener(VaultRepository::instance());
    tab.load();
    listener.load();
    int reloads = 0;
    QObject::connect(&listener, &VaultTabState::categoriesChanged, [&] { ++reloads; });
    int round = 0;
    for (auto _ : state) {
        const int before = reloads;
        editOneEntry(state, tab, ++round);
        if (reloads != before + 1)
            state.SkipWithError("the other tab did not follow the edit");
    }
}

// What every screen does at each turn: ask for the document the store still holds.
void BM_DocumentUnchanged(benchmark::State& state)
{
    PlatformFixture platform;
    platform.keyValueStore().setString(VaultDocument::kStorageKey, vaultText(-1));
    VaultRepository& repository = VaultRepository::instance();
    repository.document();
    const quint64 revision = repository.revision();
    for (auto _ : state)
        benchmark::DoNotOptimize(repository.document());
    if (repository.revision() != revision)
        state.SkipWithError("the document was read anew");
}

} // namespace

BENCHMARK(BM_LoadNewestFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAfterOneEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditSeenByAnotherTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentUnchanged)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
