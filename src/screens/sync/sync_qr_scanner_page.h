#pragma once

#include "core/sync/sync_pairing_payload.h"
#include "platform/async_reply.h"
#include "ui/qr_scanner/qr_scanner_page.h"

#include <optional>

// The scanner page of the sync tab: answers scanned() with the first code of a batch that is a
// pairing payload of either kind. A batch without one is answered as a payload without a token or
// an address, which the sync tab refuses as it refuses a host it cannot reach: a user who holds the
// wrong code to the camera, or a pairing code with a control character, is told, rather than left
// before a scanner that waits on.
class SyncQrScannerPage : public QrScannerPage
{
    Q_OBJECT

public:
    explicit SyncQrScannerPage(QWidget* parent = nullptr);

    // Pushes a scanner above the given page; a payload scanned there is the reply, closing the
    // scanner by hand replies nothing.
    static void scan(QWidget* page, AsyncReply<std::optional<SyncPairingPayload>> reply);

signals:
    void scanned(const SyncPairingPayload& payload);

protected:
    bool take(const QStringList& texts) override;
    void deliver() override;

private:
    std::optional<SyncPairingPayload> m_payload;
};
