#include "core/crypto/encryption_service.h"
#include "core/security/security_analysis.h"
#include "core/security/security_analyzer.h"
#include "core/vault/vault_repository.h"
#include "platform_fixture.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

// The security tab's pass over a vault of 10,000 entries in 200 categories: every password
// decrypted, rated, hashed for reuse and aged. The pass runs in the slices the tab runs it in;
// "longest_slice_ms" is the longest the event loop is held at a time by the pass (its start with
// the key included). "first_read_ms" is the repository's parse of the stored vault, paid once per
// change of the document by whichever tab reads it first.

namespace {

constexpr int kEntries = 10000;
constexpr int kCategories = 200;

QString vaultText()
{
    VaultDocument document;
    for (int i = 0; i < kCategories; ++i)
        document.categories().append(VaultCategory{QStringLiteral("Category %1").arg(i), {}});
    const QDateTime start(QDate(2025, 1, 1), QTime(9, 0));
    for (int i = 0; i < kEntries; ++i) {
        // A mix of strengths, with one password in twenty shared.
        const QString password = i % 20 == 0  ? QStringLiteral("Shared-Secret-1")
                                 : i % 3 == 0 ? QStringLiteral("pw%1").arg(i)
                                              : QStringLiteral("Unique-Pass-%1-x!").arg(i);
        document.categories()[i % kCategories].entries.append(VaultEntry{
            {VaultEntry::kTitle, QStringLiteral("site-%1.example.com").arg(i)},
            {VaultEntry::kPassword, EncryptionService::encryptPassword(password)},
            {VaultEntry::kDescription, QStringLiteral("Account %1").arg(i)},
            {VaultEntry::kUpdatedTime, start.addSecs(i * 1800LL).toString(Qt::ISODateWithMs)},
        });
    }
    return document.toText();
}

void BM_SecurityAnalysisPass(benchmark::State& state)
{
    PlatformFixture platform;
    platform.useVaultKey('k');
    platform.keyValueStore().setString(VaultDocument::kStorageKey, vaultText());
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
    QElapsedTimer firstRead;
    firstRead.start();
    VaultRepository::instance().document();
    state.counters["first_read_ms"] = static_cast<double>(firstRead.nsecsElapsed()) / 1e6;
    qint64 longestSlice = 0;
    for (auto _ : state) {
        QElapsedTimer slice;
        slice.start();
        SecurityAnalysis pass(VaultRepository::instance().document().categories(), now,
                              EncryptionService::vaultKeyCopy());
        // The analyzer starts a pass in one turn of the event loop and runs its slices in later ones.
        longestSlice = std::max(longestSlice, slice.nsecsElapsed());
        slice.restart();
        bool finished = false;
        while (!finished) {
            finished = pass.advanceFor(SecurityAnalyzer::kSliceBudget);
            longestSlice = std::max(longestSlice, slice.nsecsElapsed());
            slice.restart();
        }
        const SecurityReport report = pass.report();
        if (report.counts.total != kEntries || report.counts.reused != kEntries / 20)
            state.SkipWithError("the pass did not count the vault");
    }
    state.counters["longest_slice_ms"] = static_cast<double>(longestSlice) / 1e6;
}
BENCHMARK(BM_SecurityAnalysisPass)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
