/*
 * Answers every Bluetooth sync request on this desktop with a failure or refusal text, never
 * touching any Bluetooth facility. Each reply is called at once, before the method returns.
 */
#include "core/sync/bluetooth_sync_service.h"

void BluetoothSyncService::syncWithDevice(const DiscoveredDevice& device, AsyncReply<SyncResult> reply)
{
    // A device without a token gets its own text; any other is sent to local-network sync.
    reply(SyncResult::failure(device.token.isEmpty()
                                  ? QStringLiteral("Device token not available")
                                  : QStringLiteral("Bluetooth sync is available on Android. Use Local Ethernet on "
                                                   "this device.")));
}

void BluetoothSyncService::syncWithPairing(const SyncPairingPayload& payload, SecretBuffer,
                                           AsyncReply<SyncResult> reply)
{
    // A payload that is not a Bluetooth one is called invalid rather than redirected.
    reply(SyncResult::failure(payload.isBluetooth()
                                  ? QStringLiteral("Bluetooth sync with QR pairing is available on Android. Please "
                                                   "use Local Ethernet on this device.")
                                  : QStringLiteral("Invalid Bluetooth pairing payload")));
}

std::optional<QString> BluetoothSyncService::startAdvertising(ReceivedCallback)
{
    // A present text means advertising did not start.
    return QStringLiteral("Bluetooth is not supported (e.g. on simulator). Use Local Ethernet sync instead.");
}
