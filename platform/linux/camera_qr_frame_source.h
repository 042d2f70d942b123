#pragma once

#include "platform/qr_frame_source.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QVideoSink>

class QrFrameDecoder;

// The default camera through Qt Multimedia. The frames reach the page through the video sink;
// codes are read from them by the frame decoder.
class CameraQrFrameSource : public QrFrameSource
{
    Q_OBJECT

public:
    CameraQrFrameSource();

    void start() override;
    void stop() override;

private:
    void takeFrame(const QVideoFrame& frame);
    void reportError(QCamera::Error error);

    QCamera* m_camera = nullptr;
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    QrFrameDecoder* m_decoder;
};
