/*
 * Runs the default camera while started. Each frame is turned into an image, which goes both to
 * listeners and to the decoder, and the decoder's detections are re-emitted as this source's own.
 */
#include "platform/linux/camera_qr_frame_source.h"

#include "platform/linux/qr_frame_decoder.h"
#include "platform/platform.h"

#include <QMediaDevices>
#include <QVideoFrame>

CameraQrFrameSource::CameraQrFrameSource() : m_decoder(new QrFrameDecoder(Platform::qrCodes(), this))
{
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, &CameraQrFrameSource::takeFrame);
    connect(m_decoder, &QrFrameDecoder::detected, this, &QrFrameSource::detected);
}

void CameraQrFrameSource::start()
{
    // A second start while the camera runs does nothing, so the camera is never opened twice.
    if (m_camera)
        return;
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        emit failed(Failure::Unsupported);
        return;
    }
    m_camera = new QCamera(device, this);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error) { reportError(error); });
    m_session.setCamera(m_camera);
    m_session.setVideoSink(&m_sink);
    m_camera->start();
}

void CameraQrFrameSource::stop()
{
    if (!m_camera)
        return;
    m_camera->stop();
    // The camera is detached from the session before it is deleted, so the session never points at
    // a deleted camera.
    m_session.setCamera(nullptr);
    delete m_camera;
    m_camera = nullptr;
}

void CameraQrFrameSource::takeFrame(const QVideoFrame& frame)
{
    const QImage image = frame.toImage();
    // Frames that cannot be turned into an image are dropped before anyone sees them.
    if (image.isNull())
        return;
    emit frameChanged(image);
    m_decoder->offer(image);
}

void CameraQrFrameSource::reportError(QCamera::Error error)
{
    if (error != QCamera::NoError)
        emit failed(Failure::Other);
}
