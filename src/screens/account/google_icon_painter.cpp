/*
 * Draws the four-coloured G in a 24-unit square. Each colour is a band between circles of radius
 * 10 and 6 around (12,12). Angles are in Qt degrees, counter-clockwise from three o'clock.
 */
#include "screens/account/google_icon_painter.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

namespace {

// One arc of the ring between the outer and inner circle, from `start` over `span` degrees.
QPainterPath ringArc(qreal start, qreal span)
{
    const QRectF outer(2, 2, 20, 20);
    const QRectF inner(6, 6, 12, 12);
    QPainterPath path;
    path.arcMoveTo(outer, start);
    path.arcTo(outer, start, span);
    // Returns along the inner circle in the opposite direction, so the path encloses only the
    // band.
    path.arcTo(inner, start + span, -span);
    path.closeSubpath();
    return path;
}

} // namespace

void GoogleIconPainter::paint(QPainter& painter, qreal width) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // For example, a width of 48 gives a factor of 2, so the outer circle spans 40 pixels. save()
    // and restore() leave the caller's painter unchanged.
    painter.scale(width / 24.0, width / 24.0);

    QPainterPath blue = ringArc(-45, 45);
    blue.addRect(QRectF(12, 10, 10, 4));
    // simplified() merges the arc and the bar, which overlap, into one outline filled in a single
    // pass.
    painter.fillPath(blue.simplified(), QColor(0xFF4285F4));
    painter.fillPath(ringArc(-150, 105), QColor(0xFF34A853));
    painter.fillPath(ringArc(150, 60), QColor(0xFFFBBC05));
    painter.fillPath(ringArc(45, 105), QColor(0xFFEA4335));
    painter.restore();
}
