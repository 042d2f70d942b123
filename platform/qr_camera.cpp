/*
 * Holds the one installed camera in a static slot. Installing replaces and destroys the previous
 * camera, and asking before any install aborts.
 */
#include "platform/qr_camera.h"

#include <QtGlobal>

namespace {

std::unique_ptr<QrCamera>& installedCamera()
{
    static std::unique_ptr<QrCamera> camera;
    return camera;
}

} // namespace

QrCamera& QrCamera::installed()
{
    if (!installedCamera())
        qFatal("Platform facility not installed: qrCamera");
    return *installedCamera();
}

void QrCamera::install(std::unique_ptr<QrCamera> camera)
{
    installedCamera() = std::move(camera);
}
