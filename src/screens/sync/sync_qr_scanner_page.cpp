/*
 * Adapts the generic QR scanner page to pairing codes: scan() pushes one above a page and forwards
 * its scanned signal to the reply, take() picks a payload from each batch of decoded texts, and
 * deliver() emits it.
 */
#include "screens/sync/sync_qr_scanner_page.h"

#include "app_localizations.h"
#include "ui/navigation/navigator.h"

SyncQrScannerPage::SyncQrScannerPage(QWidget* parent)
    : QrScannerPage({&AppLocalizations::syncScanQRCode, &AppLocalizations::syncScanQRHint,
                     &AppLocalizations::totpCameraPermission, &AppLocalizations::totpCameraUnsupported,
                     &AppLocalizations::syncCameraUnavailable},
                    parent)
{
    setObjectName(QStringLiteral("syncQrScannerPage"));
}

void SyncQrScannerPage::scan(QWidget* page, AsyncReply<std::optional<SyncPairingPayload>> reply)
{
    Navigator* navigator = Navigator::of(page);
    // With no navigator nothing is pushed and the reply is never called.
    if (!navigator)
        return;
    auto* scanner = new SyncQrScannerPage;
    connect(scanner, &SyncQrScannerPage::scanned, page,
            [reply = std::move(reply)](const SyncPairingPayload& payload) { reply(payload); });
    navigator->push(scanner);
}

bool SyncQrScannerPage::take(const QStringList& texts)
{
    // Texts are tried in order and the first that parses wins; a non-empty batch with none is
    // still taken, as an empty payload, while an empty batch is not.
    for (const QString& text : texts) {
        m_payload = SyncPairingPayload::fromJsonString(text);
        if (m_payload)
            return true;
    }
    m_payload = SyncPairingPayload{};
    return !texts.isEmpty();
}

void SyncQrScannerPage::deliver()
{
    emit scanned(*m_payload);
}
