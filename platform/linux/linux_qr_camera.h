#pragma once

#include "platform/qr_camera.h"

// The default camera; in test mode, with QUILLBOX_TEST_CAMERA_IMAGE naming an image file, that
// image in its place, since test machines have no camera and no virtual one can be loaded.
class LinuxQrCamera : public QrCamera
{
public:
    std::unique_ptr<QrFrameSource> openFrameSource() override;
};
