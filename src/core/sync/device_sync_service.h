#pragma once

#include "core/crypto/secret_buffer.h"
#include "core/sync/sync_pairing_payload.h"
#include "core/sync/sync_result.h"
#include "platform/async_reply.h"

#include <QString>
#include <functional>
#include <optional>

enum class SyncMethod { localNetwork, bluetooth };

// "SyncMethod." followed by the value's name.
QString syncMethodText(SyncMethod method);

// A nearby device as a device scan would report it. Nothing here scans, so none is ever made.
struct DiscoveredDevice
{
    QString name;
    QString detail;
    QString token;
};

// One way of syncing the vault with another device: as the sender with a scanned pairing payload,
// or as the receiver that publishes one.
class DeviceSyncService
{
public:
    using ReceivedCallback = std::function<void(const SyncResult& result)>;

    virtual ~DeviceSyncService() = default;

    virtual void syncWithDevice(const DiscoveredDevice& device, AsyncReply<SyncResult> reply) = 0;
    // Runs a sync as the sending side; `passcode` is the lock passcode of the device that showed
    // the payload. Never fails other than through a failed result.
    virtual void syncWithPairing(const SyncPairingPayload& payload, SecretBuffer passcode,
                                 AsyncReply<SyncResult> reply) = 0;
    // Makes this device ready to receive; `onReceived` hears of every sync received. None once
    // ready, else the reason it could not start.
    [[nodiscard]] virtual std::optional<QString> startAdvertising(ReceivedCallback onReceived) = 0;
    virtual bool isSupported() const = 0;
    virtual void stopScanning() = 0;
    // Ends readiness to receive and forgets the published payload; safe when nothing runs.
    virtual void stopAdvertising() = 0;
    // None while not ready to receive.
    virtual std::optional<SyncPairingPayload> currentPayload() const = 0;
};
