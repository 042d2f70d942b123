#include "platform/qr_image_file.h"

#include <QImageReader>
#include <QMutex>

namespace {

// What Qt's allocation check counts for a picture of kMaxPixels in the format the reader produces:
// at least 4 bytes a pixel, and one megabyte more for the rounding of its sum.
int allocationLimitMegabytes(QImage::Format format)
{
    const qint64 bytesPerPixel = qMax(4, QImage::toPixelFormat(format).bitsPerPixel() / 8);
    return int(QrImageFile::kMaxPixels * bytesPerPixel / (1024 * 1024)) + 1;
}

} // namespace

QImage QrImageFile::read(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
        return {};
    // Qt's allocation limit is one value for the whole process, and its default refuses pictures
    // well under kMaxPixels. It is raised only while one of these pictures is read, one at a time,
    // so every other image keeps Qt's own bound.
    static QMutex oneAtATime;
    const QMutexLocker lock(&oneAtATime);
    const int previous = QImageReader::allocationLimit();
    const int needed = allocationLimitMegabytes(reader.imageFormat());
    const bool raise = previous != 0 && previous < needed;
    if (raise)
        QImageReader::setAllocationLimit(needed);
    QImage image = reader.read();
    if (raise)
        QImageReader::setAllocationLimit(previous);
    return image;
}
