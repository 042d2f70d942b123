#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <cstdlib>
#include <functional>

// What a rendered widget shows on top of its background, for tests of where things are drawn.
namespace Ink {

using Picks = std::function<bool(QRgb)>;

// Pixels that stand out clearly from the background colour; anti-aliased fringes do not count.
inline Picks differingFrom(QRgb background, int threshold = 120)
{
    return [background, threshold](QRgb pixel) {
        return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
                   std::abs(qBlue(pixel) - qBlue(background)) >
               threshold;
    };
}

// Pixels of about that colour.
inline Picks near(QRgb colour, int tolerance = 30)
{
    return [stand = differingFrom(colour, tolerance)](QRgb pixel) { return !stand(pixel); };
}

// The smallest rectangle within `area` holding every pixel the predicate picks; empty if none.
inline QRect bounds(const QImage& image, const QRect& area, const Picks& picks)
{
    QRect found;
    const QRect within = area.intersected(image.rect());
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (picks(image.pixel(x, y)))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// The mean position of the picked pixels within `area`; (-1, -1) if none.
inline QPointF centre(const QImage& image, const QRect& area, const Picks& picks)
{
    double sumX = 0;
    double sumY = 0;
    int count = 0;
    const QRect within = area.intersected(image.rect());
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (picks(image.pixel(x, y))) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    return count ? QPointF(sumX / count, sumY / count) : QPointF(-1, -1);
}

} // namespace Ink
