#include "platform/linux/zxing_qr_codes.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

namespace {

// Photos are decoded at this size first: a code that fills a fair part of the picture reads as well,
// in a fraction of the time a 12-megapixel photo takes at full size.
constexpr int kQuickLongSide = 2048;

QStringList decodeGrey(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    QStringList texts;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (result.isValid())
            texts.append(QString::fromStdString(result.text()));
    }
    return texts;
}

} // namespace

QStringList ZxingQrCodes::decode(const QImage& image) const
{
    if (image.isNull())
        return {};
    if (qMax(image.width(), image.height()) <= kQuickLongSide)
        return decodeGrey(image);
    const QStringList quick =
        decodeGrey(image.scaled(kQuickLongSide, kQuickLongSide, Qt::KeepAspectRatio, Qt::FastTransformation));
    // A small code in a large photo may not survive the scaling.
    return quick.isEmpty() ? decodeGrey(image) : quick;
}

QImage ZxingQrCodes::render(const QString& text, int size) const
{
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                        .setEncoding(ZXing::CharacterSet::UTF8)
                                        .setMargin(2)
                                        .encode(text.toStdString(), size, size);
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < matrix.width(); ++x)
            line[x] = matrix.get(x, y) ? 0 : 255;
    }
    return image;
}
