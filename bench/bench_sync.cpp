#include "core/config/app_config.h"
#include "core/crypto/encryption_service.h"
#include "core/lock/lock_service.h"
#include "core/sync/local_network_sync_service.h"
#include "core/vault/vault_document.h"
#include "platform/key_value_store.h"
#include "platform_fixture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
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

// Both ends of a sync on one store holding the vault, the receiver ready to receive.
struct SyncDevices
{
    SyncDevices()
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("APP_SECRET"), QStringLiteral("bench-app-secret-0123456789abcdef"));
        AppConfig::initialize({}, environment);
        LockService::setLockPassword("246810");
        platform.useVaultKey('k');
        storeVault(platform);
    }

    bool startReceiving()
    {
        return !receiver.startAdvertising([](const SyncResult&) {});
    }
    quint16 receiverPort() const { return quint16(*receiver.currentPayload()->port); }

    // One whole sync from the sender to the receiver, waited for.
    SyncResult sync()
    {
        QEventLoop loop;
        SyncResult result;
        sender.syncWithPairing(*receiver.currentPayload(), SecretBuffer(QByteArrayView("246810")),
                               AsyncReply<SyncResult>(&loop, [&](SyncResult answer) {
                                   result = answer;
                                   loop.quit();
                               }));
        loop.exec();
        return result;
    }

    PlatformFixture platform;
    LocalNetworkSyncService receiver{0};
    LocalNetworkSyncService sender{0};
};

void BM_SyncRoundTrip(benchmark::State& state)
{
    SyncDevices devices;
    for (auto _ : state) {
        if (!devices.startReceiving()) {
            state.SkipWithError("the receiver did not start");
            return;
        }
        const SyncResult result = devices.sync();
        devices.receiver.stopAdvertising();
        if (!result.success || result.entries != kEntries) {
            state.SkipWithError("the sync failed");
            return;
        }
        state.counters["payloadKB"] = static_cast<double>(result.payloadKilobytes());
    }
}

// Resident memory of this process in kilobytes, as the kernel counts it.
double residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble();
    }
    return 0;
}

// Requests that a peer without the pairing token can send: wrong tokens, heads and bodies over the
// limits, malformed and deeply nested text. Each connection sends one after another, opening a new
// connection whenever the server closes one.
QByteArray hostileRequest(int index)
{
    switch (index % 6) {
    case 0:
        return "POST /sync/verify HTTP/1.1\r\nContent-Length: 38\r\n\r\n{\"token\":\"zzzzzz\",\"passcode\":\"000000\"}";
    case 1:
        return "GET /sync/data HTTP/1.1\r\nX-Big: " + QByteArray(20 * 1024, 'a') + "\r\n\r\n";
    case 2:
        return "BLAH / HTTP/9\r\n\r\n";
    case 3:
        return "POST /sync/verify HTTP/1.1\r\nContent-Length: 600\r\n\r\n" + QByteArray(300, '[') +
               QByteArray(300, ']');
    case 4:
        return "GET /sync/data HTTP/1.1\r\nx-sync-token: zzzzzz\r\n\r\n";
    default:
        return "POST /sync/receive HTTP/1.1\r\nx-sync-token: zzzzzz\r\nContent-Length: 104857600\r\n\r\n" +
               QByteArray(64 * 1024, '{');
    }
}

class HostilePeers : public QObject
{
public:
    HostilePeers(quint16 port, int connections, int requests) : m_port(port), m_requests(requests), m_left(requests)
    {
        for (int i = 0; i < connections; ++i)
            QTimer::singleShot(0, this, [this] { open(); });
    }

    int sent() const { return m_requests - std::max(m_left, 0); }

private:
    void open()
    {
        if (m_left <= 0)
            return;
        auto* socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::connected, this, [this, socket] { sendNext(socket); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            socket->readAll();
            sendNext(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            socket->deleteLater();
            open();
        });
        socket->connectToHost(QHostAddress::LocalHost, m_port);
    }

    void sendNext(QTcpSocket* socket)
    {
        if (m_left-- <= 0) {
            socket->abort();
            return;
        }
        socket->write(hostileRequest(m_left));
    }

    quint16 m_port;
    int m_requests;
    int m_left;
};

// The same sync while 50 connections send 10,000 hostile requests from another thread; it also
// reports how much the resident memory grew and whether the stored vault stayed as it was.
void BM_SyncUnderHostileLoad(benchmark::State& state)
{
    SyncDevices devices;
    for (auto _ : state) {
        if (!devices.startReceiving()) {
            state.SkipWithError("the receiver did not start");
            return;
        }
        const double residentBefore = residentKilobytes();
        QThread attackers;
        attackers.start();
        auto* peers = new HostilePeers(devices.receiverPort(), 50, 10000);
        peers->moveToThread(&attackers);

        const SyncResult result = devices.sync();
        const auto storedVault = [&devices] {
            return *devices.platform.keyValueStore().string(VaultDocument::kStorageKey);
        };
        const QString vaultAfterSync = storedVault();
        state.PauseTiming();
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["residentGrowthMB"] = (residentKilobytes() - residentBefore) / 1024;
        state.counters["vaultUnchangedAfterSync"] = storedVault() == vaultAfterSync ? 1 : 0;
        int sent = 0;
        QMetaObject::invokeMethod(
            peers, [peers, &sent] { sent = peers->sent(); }, Qt::BlockingQueuedConnection);
        state.counters["hostileRequestsSent"] = sent;
        QMetaObject::invokeMethod(peers, &QObject::deleteLater);
        attackers.quit();
        attackers.wait();
        devices.receiver.stopAdvertising();
        state.ResumeTiming();
        if (!result.success) {
            state.SkipWithError("the sync failed");
            return;
        }
    }
}

} // namespace

BENCHMARK(BM_SyncUnderHostileLoad)->Unit(benchmark::kMillisecond)->Iterations(1);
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
