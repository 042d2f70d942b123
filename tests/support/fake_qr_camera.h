#pragma once

#include "platform/qr_camera.h"
#include "platform/qr_frame_source.h"

#include <QPointer>

// A camera that tests drive: they announce detections and failures through the source it opened.
class FakeQrFrameSource : public QrFrameSource
{
    Q_OBJECT

public:
    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    bool isRunning() const { return m_running; }

    void detect(const QStringList& texts) { emit detected(texts); }
    void fail(Failure failure) { emit failed(failure); }

private:
    bool m_running = false;
};

class FakeQrCamera : public QrCamera
{
public:
    std::unique_ptr<QrFrameSource> openFrameSource() override
    {
        auto source = std::make_unique<FakeQrFrameSource>();
        m_lastSource = source.get();
        return source;
    }

    // The source of the last page that opened one, while it lives.
    FakeQrFrameSource* lastSource() const { return m_lastSource; }

private:
    QPointer<FakeQrFrameSource> m_lastSource;
};
