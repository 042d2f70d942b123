#include "core/search/quick_search_query.h"

#include <benchmark/benchmark.h>

// A large vault: 10,000 entries in 200 categories, filtered the way the search fields do it.

namespace {

struct VaultEntry
{
    QString category;
    QString title;
    QString description;
};

QList<VaultEntry> largeVault()
{
    QList<VaultEntry> entries;
    entries.reserve(10000);
    for (int category = 0; category < 200; ++category) {
        for (int entry = 0; entry < 50; ++entry) {
            entries.append({QStringLiteral("Category %1").arg(category),
                            QStringLiteral("Account %1 at Service %2").arg(entry).arg(category * 50 + entry),
                            QStringLiteral("Login for the %1 team, created by Admin").arg(entry % 7)});
        }
    }
    return entries;
}

const QString kQuery = QStringLiteral("account \"service 12\"");

bool matches(const SearchableEntry& entry, const QString& term)
{
    return QuickSearchQuery::matchesTerm(entry, term);
}

// Fields lowered once when the vault is loaded; each keystroke tokenizes and filters. Lowering
// inside the matcher instead costs over ten times as much.
void BM_FilterPreparedEntries(benchmark::State& state)
{
    QList<SearchableEntry> entries;
    for (const VaultEntry& entry : largeVault())
        entries.append(SearchableEntry::lowered(entry.category, entry.title, entry.description));

    qsizetype hits = 0;
    for (auto _ : state) {
        const QList<SearchableEntry> found =
            QuickSearchQuery::filterProgressive(entries, QuickSearchQuery::tokenize(kQuery), &matches);
        hits = found.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_FilterPreparedEntries)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
