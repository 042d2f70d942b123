#pragma once

#include "core/sync/device_sync_service.h"

// Bluetooth sync as this desktop offers it: none. No Bluetooth facility is ever touched; each
// operation answers with the fixed text that sends the user to local-network sync.
class BluetoothSyncService : public DeviceSyncService
{
public:
    void syncWithDevice(const DiscoveredDevice& device, AsyncReply<SyncResult> reply) override;
    void syncWithPairing(const SyncPairingPayload& payload, SecretBuffer passcode,
                         AsyncReply<SyncResult> reply) override;
    // Always the answer for an adapter that is not there.
    std::optional<QString> startAdvertising(ReceivedCallback onReceived) override;
    bool isSupported() const override { return false; }
    void stopScanning() override {}
    void stopAdvertising() override {}
    std::optional<SyncPairingPayload> currentPayload() const override { return std::nullopt; }
};
