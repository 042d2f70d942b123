/*
 * Fills an ellipse inscribed in the given rectangle, with no outline; a square rectangle gives a
 * circle.
 */
#include "ui/controls/round_disc.h"

#include <QPainter>

void paintRoundDisc(QPainter& painter, const QRectF& disc, const QColor& fill)
{
    // Leaves the pen and brush set on the caller's painter.
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(disc);
}
