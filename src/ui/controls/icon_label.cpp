/*
 * Paints one app icon that fills a fixed square, drawn afresh on every paint.
 */
#include "ui/controls/icon_label.h"

#include <QEvent>
#include <QPainter>

IconLabel::IconLabel(AppIcon icon, const QColor& color, int side, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(color)
{
    setFixedSize(side, side);
}

void IconLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    AppIcons::paint(&painter, rect(), m_icon, m_color);
}

void IconLabel::changeEvent(QEvent* event)
{
    // Repaints so that an icon depending on direction is drawn again for the new layout direction.
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}
