#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Reading QR codes from images (camera frames included) and rendering one.
class QrCodes
{
public:
    virtual ~QrCodes() = default;

    virtual QStringList decode(const QImage& image) const = 0;
    virtual QImage render(const QString& text, int size) const = 0;
};
