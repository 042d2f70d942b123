#pragma once

#include "core/sync/device_sync_service.h"
#include "core/sync/http_server_limits.h"
#include "core/sync/sync_pairing_run.h"
#include "core/sync/sync_receive_routes.h"

#include <QObject>
#include <QPointer>

class SyncHttpServer;

// Sync over the local network. Receiving: an HTTP server on every IPv4 interface and a pairing
// payload naming this device's address, its port and a fresh token, for as long as receive mode
// is on. Sending: one SyncPairingRun per call, against the receiver a scanned payload names.
class LocalNetworkSyncService : public QObject, public DeviceSyncService
{
    Q_OBJECT

public:
    static constexpr quint16 kPort = 45892;
    static constexpr int kTokenLength = 6;

    // `port` and `clock` are there for tests: two services side by side, a pinned token lifetime.
    explicit LocalNetworkSyncService(quint16 port = kPort, SyncReceiveRoutes::MonotonicClock clock = {},
                                     HttpServerLimits limits = {}, QObject* parent = nullptr);
    ~LocalNetworkSyncService() override;

    void syncWithDevice(const DiscoveredDevice& device, AsyncReply<SyncResult> reply) override;
    void syncWithPairing(const SyncPairingPayload& payload, SecretBuffer passcode,
                         AsyncReply<SyncResult> reply) override;
    std::optional<QString> startAdvertising(ReceivedCallback onReceived) override;
    bool isSupported() const override { return true; }
    void stopScanning() override {}
    void stopAdvertising() override;
    std::optional<SyncPairingPayload> currentPayload() const override { return m_payload; }

    // How long each request of a sending run may take; a test shortens it.
    void setRequestDeadline(std::chrono::milliseconds deadline) { m_requestDeadline = deadline; }

    // Too many wrong passcodes were sent for the current token: receive mode must start again.
    bool isTokenBurnt() const { return m_routes.isTokenBurnt(); }

signals:
    // The current token has just been burnt; it is announced after the answer that burnt it.
    void tokenBurnt();

private:
    static QString generateToken();
    static QString localAddress();

    quint16 m_port;
    std::chrono::milliseconds m_requestDeadline = SyncPairingRun::kRequestDeadline;
    HttpServerLimits m_limits;
    SyncReceiveRoutes m_routes;
    QPointer<SyncHttpServer> m_server;
    std::optional<SyncPairingPayload> m_payload;
};
