#pragma once

#include "platform/qr_frame_source.h"

#include <QWidget>
#include <memory>
#include <optional>

class AppLocalizations;
class QPushButton;
class QStackedWidget;
class QrCameraView;
class TextLabel;

// A full page that shows the camera until a frame holds the code a subclass looks for, then
// closes itself after handing that code over once; closing it by hand hands over nothing. When
// the camera cannot be used the picture gives way to a message and a way out.
class QrScannerPage : public QWidget
{
    Q_OBJECT

public:
    using Message = QString (AppLocalizations::*)() const;
    struct Messages
    {
        Message title;
        Message hint;
        Message permissionDenied;
        Message unsupported;
        Message otherFailure;
    };

    ~QrScannerPage() override;

    QrFrameSource* frameSource() const { return m_source.get(); }

protected:
    QrScannerPage(const Messages& messages, QWidget* parent);

    // Looks at the texts of one frame; true when one of them is what the page is for.
    virtual bool take(const QStringList& texts) = 0;
    // Hands over what take() kept, just before the page closes.
    virtual void deliver() = 0;

    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onDetect(const QStringList& texts);
    void showFailure(QrFrameSource::Failure failure);
    void closePage();
    void retranslate();

    Messages m_messages;
    std::unique_ptr<QrFrameSource> m_source;
    QStackedWidget* m_body;
    QrCameraView* m_view;
    TextLabel* m_title;
    TextLabel* m_errorText;
    QPushButton* m_errorCancel;
    std::optional<QrFrameSource::Failure> m_failure;
    bool m_started = false;
    bool m_accepted = false;
};
