#pragma once

#include "platform/qr_frame_source.h"

#include <QImage>

class QTimer;
class QrFrameDecoder;

// A still image delivered as the frames of a camera, for end-to-end runs on machines without one.
class ImageQrFrameSource : public QrFrameSource
{
    Q_OBJECT

public:
    static constexpr int kFrameMilliseconds = 100;

    explicit ImageQrFrameSource(const QString& path);

    void start() override;
    void stop() override;

private:
    QString m_path;
    QImage m_image;
    QTimer* m_timer;
    QrFrameDecoder* m_decoder;
};
