#include "core/config/app_config.h"
#include "core/crypto/encryption_service.h"
#include "core/lock/lock_service.h"
#include "core/sync/local_network_sync_service.h"
#include "core/vault/vault_document.h"
#include "key_value_store.h"
#include "platform_fixture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

// A whole sync over loopback between a receiver and a sender that hold a vault of 10,000 entries
// in 10 categories: the passcode check, the pull of the receiver's 10,000 entries and their merge
// on the sender, then the push of the sender's 10,000 and their merge on the receiver. Both ends
// run in this process on the same store, so every merge compares each entry with its stored twin.

namespace {

constexpr int kEntries = 10000;
constexpr int kCategories = 10;

void storeVault(PlatformFixture& platform)
{
    nlohmann::ordered_json vault = nlohmann::ordered_json::object();
    for (int i = 0; i < kEntries; ++i) {
        vault["Category " + std::to_string(i % kCategories)].push_back(
            {{"title", "site-" + std::to_string(i)},
             {"password", EncryptionService::encryptPassword(QStringLiteral("password-%1").arg(i)).toStdString()},
             {"description", "account number " + std::to_string(i)},
             {"updatedTime", "2024-01-01T00:00:00.000"}});
    }
    platform.keyValueStore().setString(VaultDocument::kStorageKey, QString::fromStdString(vault.dump()));
}

void BM_SyncRoundTrip(benchmark::State& state)
{
    PlatformFixture platform;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("APP_SECRET"), QStringLiteral("bench-app-secret-0123456789abcdef"));
    AppConfig::initialize({}, environment);
    LockService::setLockPassword("246810");
    platform.useVaultKey('k');
    storeVault(platform);

    LocalNetworkSyncService receiver(0);
    LocalNetworkSyncService sender(0);
    for (auto _ : state) {
        if (receiver.startAdvertising([](const SyncResult&) {})) {
            state.SkipWithError("the receiver did not start");
            return;
        }
        QEventLoop loop;
        SyncResult result;
        sender.syncWithPairing(*receiver.currentPayload(), SecretBuffer(QByteArrayView("246810")),
                               AsyncReply<SyncResult>(&loop, [&](SyncResult answer) {
                                   result = answer;
                                   loop.quit();
                               }));
        loop.exec();
        receiver.stopAdvertising();
        if (!result.success || result.entries != kEntries) {
            state.SkipWithError("the sync failed");
            return;
        }
        state.counters["payloadKB"] = static_cast<double>(result.payloadKilobytes());
    }
}

} // namespace

BENCHMARK(BM_SyncRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The merge's decision lines are diagnostics, not part of what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
