/*
 * Builds each vault as an ordered JSON object, seals every password through EncryptionService
 * under whatever vault key the fixture holds at that moment, and puts the text into the fixture's
 * key-value store before timing anything. The two benchmarks that read the export's lock password
 * first load an app secret into AppConfig and then set the lock password. Those two also write the
 * export through VaultExport. The import stores a fresh vault under a second key and merges the
 * file into it.
 */
#include "core/config/app_config.h"
#include "core/crypto/encryption_service.h"
#include "core/links/merge_password_service.h"
#include "core/lock/lock_service.h"
#include "core/vault/import_file_reader.h"
#include "core/vault/import_passcode_check.h"
#include "core/vault/vault_export.h"
#include "platform_fixture.h"

#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

// The export of a 10,000-entry vault to a file, and the import of that file on another device into
// a vault of 10,000 entries (read, passcode check, merge, write). References: writing the stored
// vault text to a file as it is, and the cipher work no merge of these documents can avoid
// (BM_CryptoFloor of bench_merge).

namespace {

using Json = nlohmann::ordered_json;

constexpr int kEntries = 10000;
constexpr int kCategories = 10;
const QString kAppSecret = QStringLiteral("bench-app-secret-0123456789abcdef");
const QString kVaultKey = QStringLiteral("vault_categories");

// A vault of kEntries under the current vault key, titles from `first` on.
QString vaultText(int first)
{
    // operator[] makes the missing category, and push_back turns it into an array; with first =
    // 5000, entry 5003 lands in "Category 3" as site-5003.
    Json vault = Json::object();
    for (int i = first; i < first + kEntries; ++i) {
        const std::string category = "Category " + std::to_string(i % kCategories);
        vault[category].push_back(
            {{"title", "site-" + std::to_string(i)},
             {"password", EncryptionService::encryptPassword(QStringLiteral("password-%1").arg(i)).toStdString()},
             {"description", "account number " + std::to_string(i)},
             {"updatedTime", "2025-01-01T00:00:00.000"}});
    }
    return QString::fromStdString(vault.dump());
}

void useAppSecret()
{
    // A fresh environment with nothing in it but APP_SECRET.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("APP_SECRET"), kAppSecret);
    AppConfig::initialize({}, environment);
}

void BM_ExportVault(benchmark::State& state)
{
    useAppSecret();
    PlatformFixture platform;
    platform.useVaultKey('s');
    LockService::setLockPassword("147258");
    platform.keyValueStore().setString(kVaultKey, vaultText(0));
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("export.json"));

    // Each round builds the export document from the stored vault anew, then writes it.
    for (auto _ : state)
        VaultExport::write(path, *VaultExport::document());
    state.counters["entries"] = kEntries;
}

void BM_WriteStoredVaultText(benchmark::State& state)
{
    PlatformFixture platform;
    platform.useVaultKey('s');
    platform.keyValueStore().setString(kVaultKey, vaultText(0));
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("vault.json"));

    // The raw stored text written unparsed, through QSaveFile's write-then-replace path.
    for (auto _ : state) {
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(platform.keyValueStore().string(kVaultKey)->toUtf8());
        file.commit();
    }
}

void BM_ImportExportIntoVault(benchmark::State& state)
{
    useAppSecret();
    PlatformFixture platform;
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("export.json"));
    platform.useVaultKey('s');
    LockService::setLockPassword("147258");
    // The export holds site-5000 to site-14999; the vault it meets holds site-0 to site-9999, so
    // half the titles are shared.
    platform.keyValueStore().setString(kVaultKey, vaultText(kEntries / 2));
    VaultExport::write(path, *VaultExport::document());

    // The device importing holds another vault key than the one that sealed the export.
    platform.useVaultKey('l');
    const QString stored = vaultText(0);
    for (auto _ : state) {
        state.PauseTiming();
        // Restored untimed each round, so every merge starts from the same 10,000 entries and not
        // from the last merge's result.
        platform.keyValueStore().setString(kVaultKey, stored);
        state.ResumeTiming();
        const QString text = *ImportFileReader::read(path);
        ImportPasscodeCheck check = ImportPasscodeCheck::inspect(text);
        benchmark::DoNotOptimize(check.takeExpectedPasscode());
        if (MergePasswordService::mergeImportedPasswords(text) != MergePasswordService::kSuccess)
            state.SkipWithError("the merge did not succeed");
    }
    state.counters["exported"] = kEntries;
    state.counters["stored"] = kEntries;
}

} // namespace

BENCHMARK(BM_ExportVault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteStoredVaultText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportExportIntoVault)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
