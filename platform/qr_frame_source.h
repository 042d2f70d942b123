#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>

// A live picture in which QR codes are looked for: the camera, or whatever stands in for it. The
// source delivers the frames for a view to paint and, decoded away from the UI thread, the texts
// of the codes it finds; nothing else reads the frames.
class QrFrameSource : public QObject
{
    Q_OBJECT

public:
    enum class Failure { PermissionDenied, Unsupported, Other };
    Q_ENUM(Failure)

    using QObject::QObject;

    // Starts delivering frames; a source that cannot start says so through failed().
    virtual void start() = 0;
    virtual void stop() = 0;

signals:
    void frameChanged(const QImage& frame);
    // The texts of the codes found in one frame, in the order the decoder found them.
    void detected(const QStringList& texts);
    void failed(QrFrameSource::Failure failure);
};
