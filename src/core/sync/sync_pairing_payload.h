#pragma once

#include <QString>
#include <optional>

// What a receiving device shows as a QR code and a sending device scans: the pairing token and,
// for the local network, where the receiver's sync server listens. Its JSON text is read by other
// devices, so member names, their order and the parsing rules never change.
struct SyncPairingPayload
{
    inline static const QString kBluetoothMethod = QStringLiteral("bluetooth");

    QString token;
    std::optional<QString> host;
    std::optional<int> port;
    std::optional<QString> method;

    bool isBluetooth() const { return method == kBluetoothMethod; }
    // Where a peer on the local network listens: an IPv4 literal and a port, never a name to resolve.
    bool hasUsableAddress() const;

    // Compact JSON: {"t","m"} for a Bluetooth payload, else {"t","h","p"} with the empty text for a
    // missing host and 0 for a missing port.
    QString toJsonString() const;
    // None for anything that is not a pairing payload, a token or host with a control character
    // among them, as both are written into a request's head; never throws.
    static std::optional<SyncPairingPayload> fromJsonString(const QString& text);

    bool operator==(const SyncPairingPayload&) const = default;
};
