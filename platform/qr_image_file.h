#pragma once

#include <QImage>
#include <QString>

// Pictures read from files to look for QR codes in, with the bound the app keeps on such input.
namespace QrImageFile {

// Larger pictures are refused before they are decoded: no genuine QR picture comes near this
// size, and a larger one would stall the app.
inline constexpr qint64 kMaxPixels = 40'000'000;

// The picture at the path, turned upright by its EXIF orientation; a null image when it cannot be
// read or has more than kMaxPixels. Blocks while decoding; safe on any thread.
QImage read(const QString& path);

} // namespace QrImageFile
