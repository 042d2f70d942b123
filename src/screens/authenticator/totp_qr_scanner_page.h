#pragma once

#include "qr_frame_source.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QrCameraView;
class TextLabel;

// A full page that shows the camera and waits for a QR code holding an authenticator link. The
// first such code answers scanned() with its text as read and closes the page; closing it by hand
// answers nothing. Other codes are passed over silently.
class TotpQrScannerPage : public QWidget
{
    Q_OBJECT

public:
    explicit TotpQrScannerPage(QWidget* parent = nullptr);
    ~TotpQrScannerPage() override;

    // The first text that begins with "otpauth://" or "otpauth-migration://", case aside.
    static QString matchingText(const QStringList& texts);

    QrFrameSource* frameSource() const { return m_source.get(); }

signals:
    void scanned(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onDetect(const QStringList& texts);
    void showFailure(QrFrameSource::Failure failure);
    void closePage();
    void retranslate();

    std::unique_ptr<QrFrameSource> m_source;
    QStackedWidget* m_body;
    QrCameraView* m_view;
    TextLabel* m_title;
    TextLabel* m_errorText;
    QPushButton* m_errorCancel;
    std::optional<QrFrameSource::Failure> m_failure;
    bool m_started = false;
    bool m_handled = false;
};
