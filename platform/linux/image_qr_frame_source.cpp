/*
 * Reads one image at start. Every 100 ms it emits that image as a frame and offers it to a
 * decoder, whose detections it passes on as its own.
 */
#include "platform/linux/image_qr_frame_source.h"

#include "platform/linux/qr_frame_decoder.h"
#include "platform/platform.h"
#include "platform/qr_image_file.h"

#include <QTimer>

ImageQrFrameSource::ImageQrFrameSource(const QString& path)
    : m_path(path), m_timer(new QTimer(this)), m_decoder(new QrFrameDecoder(Platform::qrCodes(), this))
{
    m_timer->setInterval(kFrameMilliseconds);
    connect(m_timer, &QTimer::timeout, this, [this] {
        emit frameChanged(m_image);
        m_decoder->offer(m_image);
    });
    connect(m_decoder, &QrFrameDecoder::detected, this, &QrFrameSource::detected);
}

void ImageQrFrameSource::start()
{
    m_image = QrImageFile::read(m_path);
    // A file that yields a null image reports `Other` and leaves the timer off, so no frames
    // follow.
    if (m_image.isNull()) {
        emit failed(Failure::Other);
        return;
    }
    m_timer->start();
}

void ImageQrFrameSource::stop()
{
    m_timer->stop();
}
