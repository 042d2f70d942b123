#include "core/config/app_config.h"
#include "core/crypto/encryption_service.h"
#include "core/links/merge_password_service.h"
#include "platform_fixture.h"

#include <QLoggingCategory>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

// An export of 10,000 entries from another device merged into a vault of 10,000 entries. Half the
// exported titles are in the vault already: half of those with the same password (decrypted and
// compared), half with another, newer one (replacing the stored entry). Every exported password
// is re-encrypted from the sender's key to this device's.

namespace {

using Json = nlohmann::ordered_json;

constexpr int kEntries = 10000;
constexpr int kCategories = 10;
const QString kAppSecret = QStringLiteral("bench-app-secret-0123456789abcdef");

std::string category(int index)
{
    return "Category " + std::to_string(index % kCategories);
}

Json entry(int index, const QString& password, const char* updatedTime)
{
    return {{"title", "site-" + std::to_string(index)},
            {"password", password.toStdString()},
            {"description", "account number " + std::to_string(index)},
            {"updatedTime", updatedTime}};
}

struct Documents
{
    QString vault;
    QString exported;
    QString senderKey;
};

// The sender's passwords are sealed under key 's', this device's under key 'l'.
Documents makeDocuments(PlatformFixture& platform)
{
    Json vault = Json::object();
    Json data = Json::object();
    for (int i = 0; i < kCategories; ++i) {
        vault[category(i)] = Json::array();
        data[category(i)] = Json::array();
    }

    platform.useVaultKey('l');
    for (int i = 0; i < kEntries; ++i) {
        const QString password = QStringLiteral("password-%1").arg(i);
        vault[category(i)].push_back(entry(i, EncryptionService::encryptPassword(password), "2024-01-01T00:00:00.000"));
    }

    platform.useVaultKey('s');
    const QString senderKey = EncryptionService::getKeyString();
    for (int i = kEntries / 2; i < kEntries / 2 + kEntries; ++i) {
        const bool samePassword = i % 2 == 0;
        const QString password =
            samePassword ? QStringLiteral("password-%1").arg(i) : QStringLiteral("changed-%1").arg(i);
        data[category(i)].push_back(entry(i, EncryptionService::encryptPassword(password), "2025-01-01T00:00:00.000"));
    }
    platform.useVaultKey('l');

    const Json exported = {{"app",
                            {{"name", "quillbox"},
                             {"fingerprint", EncryptionService::encryptWithKey(senderKey, kAppSecret).toStdString()}}},
                           {"data", data}};
    return {QString::fromStdString(vault.dump()), QString::fromStdString(exported.dump()), senderKey};
}

void BM_MergeExportIntoVault(benchmark::State& state)
{
    const bool logDecisions = state.range(0) != 0;
    QLoggingCategory::setFilterRules(logDecisions ? QStringLiteral("quillbox.merge.debug=true")
                                                  : QStringLiteral("quillbox.merge.debug=false"));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("APP_SECRET"), kAppSecret);
    AppConfig::initialize({}, environment);
    PlatformFixture platform;
    const Documents documents = makeDocuments(platform);

    for (auto _ : state) {
        state.PauseTiming();
        platform.keyValueStore().setString(QStringLiteral("vault_categories"), documents.vault);
        state.ResumeTiming();
        const QString result = MergePasswordService::mergeImportedPasswords(documents.exported);
        if (result != MergePasswordService::kSuccess)
            state.SkipWithError("the merge did not succeed");
    }
    state.counters["exported"] = kEntries;
    state.counters["stored"] = kEntries;
}

// The cipher work no merge of these documents can avoid, per exported entry: its password opened
// under the sender's key and sealed under this device's, and a stored password opened to compare.
void BM_CryptoFloor(benchmark::State& state)
{
    PlatformFixture platform;
    const Documents documents = makeDocuments(platform);
    const Json vault = Json::parse(documents.vault.toStdString());
    const Json exported = Json::parse(documents.exported.toStdString());
    QStringList stored;
    QStringList imported;
    for (const auto& [name, entries] : vault.items()) {
        for (const Json& entry : entries)
            stored << QString::fromStdString(entry["password"].get<std::string>());
    }
    for (const auto& [name, entries] : exported["data"].items()) {
        for (const Json& entry : entries)
            imported << QString::fromStdString(entry["password"].get<std::string>());
    }
    const VaultKey senderKey = EncryptionService::keyFromString(documents.senderKey);

    for (auto _ : state) {
        for (qsizetype i = 0; i < imported.size(); ++i) {
            const SecretBuffer plain = EncryptionService::decryptPasswordWithKeyString(imported.at(i), senderKey);
            benchmark::DoNotOptimize(EncryptionService::encryptPasswordBytes(plain.view()));
            const SecretBuffer other = EncryptionService::decryptPassword(stored.at(i % stored.size()));
            benchmark::DoNotOptimize(other.data());
        }
    }
}

} // namespace

BENCHMARK(BM_CryptoFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeExportIntoVault)->ArgName("logDecisions")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
