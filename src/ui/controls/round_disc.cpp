#include "ui/controls/round_disc.h"

#include "ui/theme/app_colors.h"

#include <QPainter>

void paintRoundDisc(QPainter& painter, const QRectF& disc, const QColor& fill, bool focused)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    if (focused) {
        painter.setPen(QPen(AppColors::primary(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(disc.adjusted(1, 1, -1, -1));
    }
}
