#pragma once

#include <memory>

class QrFrameSource;

// Opens the picture a QR scanner page reads codes from. Installed like the registry's facilities:
// by the host at start, by tests with a camera they drive.
class QrCamera
{
public:
    virtual ~QrCamera() = default;

    virtual std::unique_ptr<QrFrameSource> openFrameSource() = 0;

    // Asking for the camera before one is installed is a programming error and aborts.
    static QrCamera& installed();
    static void install(std::unique_ptr<QrCamera> camera);
};
