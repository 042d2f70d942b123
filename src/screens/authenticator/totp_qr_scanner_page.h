#pragma once

#include "ui/qr_scanner/qr_scanner_page.h"

// The scanner page that waits for a QR code holding an authenticator link and answers scanned()
// with the first one's text as read. Other codes are passed over silently.
class TotpQrScannerPage : public QrScannerPage
{
    Q_OBJECT

public:
    explicit TotpQrScannerPage(QWidget* parent = nullptr);

    // The first text that begins with "otpauth://" or "otpauth-migration://", case aside.
    static QString matchingText(const QStringList& texts);

signals:
    void scanned(const QString& text);

protected:
    bool take(const QStringList& texts) override;
    void deliver() override;

private:
    QString m_match;
};
