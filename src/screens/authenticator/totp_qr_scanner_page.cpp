/*
 * A scanner page for authenticator links: the base page hands each batch of decoded texts to
 * take(), which keeps the first one starting with an otpauth scheme in m_match and reports whether
 * there was one; deliver() then emits scanned() with that text.
 */
#include "screens/authenticator/totp_qr_scanner_page.h"

#include "app_localizations.h"

TotpQrScannerPage::TotpQrScannerPage(QWidget* parent)
    : QrScannerPage({&AppLocalizations::totpScanQrTitle, &AppLocalizations::totpScanQrHint,
                     &AppLocalizations::totpCameraPermission, &AppLocalizations::totpCameraUnsupported,
                     &AppLocalizations::totpInvalidQr},
                    parent)
{
    setObjectName(QStringLiteral("totpQrScannerPage"));
}

QString TotpQrScannerPage::matchingText(const QStringList& texts)
{
    for (const QString& text : texts) {
        // Only the comparison is lowercased; the text is returned as it was read.
        const QString lower = text.toLower();
        if (lower.startsWith(QLatin1String("otpauth://")) || lower.startsWith(QLatin1String("otpauth-migration://")))
            return text;
    }
    return {};
}

bool TotpQrScannerPage::take(const QStringList& texts)
{
    m_match = matchingText(texts);
    return !m_match.isEmpty();
}

void TotpQrScannerPage::deliver()
{
    emit scanned(m_match);
}
