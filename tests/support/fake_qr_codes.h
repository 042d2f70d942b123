#pragma once

#include "platform/qr_codes.h"

#include <QImage>

// Codes that tests can read back: render() writes the text into the image's metadata, which PNG
// files keep, and decode() answers it. An image without it holds no code.
class FakeQrCodes : public QrCodes
{
public:
    static constexpr const char* kTextKey = "fake-qr";

    QStringList decode(const QImage& image) const override
    {
        const QString text = image.text(QLatin1String(kTextKey));
        return text.isEmpty() ? QStringList() : QStringList{text};
    }

    QImage render(const QString& text, int size) const override
    {
        QImage image(size, size, QImage::Format_Grayscale8);
        image.fill(Qt::white);
        image.setText(QLatin1String(kTextKey), text);
        return image;
    }
};
