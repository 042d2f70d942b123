/*
 * Chooses where QR scan frames come from: a still image in test mode, the live camera otherwise.
 */
#include "platform/linux/linux_qr_camera.h"

#include "platform/linux/camera_qr_frame_source.h"
#include "platform/linux/image_qr_frame_source.h"

#include <QtGlobal>

std::unique_ptr<QrFrameSource> LinuxQrCamera::openFrameSource()
{
    const QString testImage = qEnvironmentVariable("QUILLBOX_TEST_CAMERA_IMAGE");
    // Test mode without an image path still gets the camera.
    if (qEnvironmentVariable("QUILLBOX_TEST_MODE") == QLatin1String("true") && !testImage.isEmpty())
        return std::make_unique<ImageQrFrameSource>(testImage);
    return std::make_unique<CameraQrFrameSource>();
}
