#include "core/vault/vault_document.h"
#include "platform_fixture.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>

// Reading and writing a vault of 10,000 entries in 10 categories through the key-value store. The
// read also reports what the read vault holds on the heap per entry, malloc's own overhead included:
// an import of hundreds of thousands of entries holds vaults like it.

namespace {

constexpr int kEntries = 10000;
constexpr int kCategories = 10;

// Entries of the size a real vault holds: a 16-character password seals to 60 base64 characters.
VaultDocument makeVault()
{
    VaultDocument document;
    for (int i = 0; i < kCategories; ++i)
        document.categories().append(VaultCategory{QStringLiteral("Category %1").arg(i), {}});
    for (int i = 0; i < kEntries; ++i) {
        document.categories()[i % kCategories].entries.append(VaultEntry{
            {QStringLiteral("title"), QStringLiteral("site-%1.example.com").arg(i)},
            {QStringLiteral("password"), QString(60, u'A')},
            {QStringLiteral("description"), QStringLiteral(u"Konto Nummer %1 – privat").arg(i)},
            {QStringLiteral("updatedTime"), QStringLiteral("2024-01-01T00:00:00.000")},
        });
    }
    return document;
}

// Bytes in blocks handed out by malloc, with its own header of each, the large mapped ones included.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_ReadVault(benchmark::State& state)
{
    PlatformFixture platform;
    if (!makeVault().save())
        state.SkipWithError("the vault was not stored");
    for (auto _ : state) {
        const VaultDocument document = VaultDocument::load();
        if (document.categories().size() != kCategories)
            state.SkipWithError("the vault did not read back");
        benchmark::DoNotOptimize(document.categories().data());
    }
    state.counters["bytes"] = double(platform.keyValueStore().string(VaultDocument::kStorageKey)->toUtf8().size());
    const size_t heapBefore = heapInUse();
    const VaultDocument document = VaultDocument::load();
    state.counters["heapBytesPerEntry"] = double(heapInUse() - heapBefore) / kEntries;
}

void BM_WriteVault(benchmark::State& state)
{
    PlatformFixture platform;
    VaultDocument document = makeVault();
    for (auto _ : state) {
        if (!document.save())
            state.SkipWithError("the vault was not stored");
    }
}

// The references: the same stored text read into and written from nlohmann's document alone.
void BM_NlohmannReadVault(benchmark::State& state)
{
    PlatformFixture platform;
    if (!makeVault().save())
        state.SkipWithError("the vault was not stored");
    for (auto _ : state) {
        const QByteArray text = platform.keyValueStore().string(VaultDocument::kStorageKey)->toUtf8();
        const auto document = nlohmann::ordered_json::parse(text.cbegin(), text.cend());
        benchmark::DoNotOptimize(document.size());
    }
}

void BM_NlohmannWriteVault(benchmark::State& state)
{
    PlatformFixture platform;
    if (!makeVault().save())
        state.SkipWithError("the vault was not stored");
    const QByteArray stored = platform.keyValueStore().string(VaultDocument::kStorageKey)->toUtf8();
    const auto document = nlohmann::ordered_json::parse(stored.cbegin(), stored.cend());
    for (auto _ : state) {
        const std::string text = document.dump();
        platform.keyValueStore().setString(VaultDocument::kStorageKey,
                                           QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
}

} // namespace

BENCHMARK(BM_NlohmannReadVault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannWriteVault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteVault)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
