#include "core/search/quick_search_filter.h"
#include "core/search/quick_search_query.h"

#include <algorithm>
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

QList<SearchableEntry> preparedVault()
{
    QList<SearchableEntry> entries;
    for (const VaultEntry& entry : largeVault())
        entries.append(SearchableEntry::lowered(entry.category, entry.title, entry.description));
    return entries;
}

// Fields lowered once when the vault is loaded; each keystroke tokenizes and filters. Lowering
// inside the matcher instead costs over ten times as much.
void BM_FilterPreparedEntries(benchmark::State& state)
{
    const QList<SearchableEntry> entries = preparedVault();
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

// The query typed one character at a time into a search field, again and again; the time is per
// keystroke, the first of each round filtering the whole vault afresh.
void BM_QueryKeystroke(benchmark::State& state)
{
    QuickSearchFilter filter(preparedVault(), &matches);
    qsizetype length = 0;
    for (auto _ : state) {
        length = length % kQuery.size() + 1;
        benchmark::DoNotOptimize(filter.filter(QuickSearchQuery::tokenize(kQuery.first(length))).size());
    }
}
BENCHMARK(BM_QueryKeystroke)->Unit(benchmark::kMillisecond);

// The reference: one pass over the entries with every term of the whole query, no narrowing.
void BM_OnePassFilter(benchmark::State& state)
{
    const QList<SearchableEntry> entries = preparedVault();
    qsizetype hits = 0;
    for (auto _ : state) {
        QStringList terms = QuickSearchQuery::tokenize(kQuery);
        for (QString& term : terms)
            term = term.toLower();
        QList<SearchableEntry> found;
        for (const SearchableEntry& entry : entries) {
            if (std::all_of(terms.cbegin(), terms.cend(),
                            [&entry](const QString& term) { return QuickSearchQuery::matchesTerm(entry, term); }))
                found.append(entry);
        }
        hits = found.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_OnePassFilter)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
