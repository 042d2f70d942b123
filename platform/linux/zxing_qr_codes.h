#pragma once

#include "platform/qr_codes.h"

// QR codes through ZXing-cpp. Decoding works on a grey copy of the image and may run on any
// thread: the object holds no state.
class ZxingQrCodes : public QrCodes
{
public:
    QStringList decode(const QImage& image) const override;
    QImage render(const QString& text, int size) const override;
};
