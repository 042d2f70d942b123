/*
 * Paints a round badge in the brand colour at a fixed diameter, with an icon centred on it in the
 * on-primary colour.
 */
#include "widgets/brand_mark.h"

#include "theme/app_colors.h"

#include <QPainter>

BrandMark::BrandMark(int diameter, int iconSize, AppIcon icon, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_iconSize(iconSize), m_icon(icon)
{
    setFixedSize(diameter, diameter);
}

void BrandMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::brand());
    painter.drawEllipse(QRectF(0, 0, m_diameter, m_diameter));
    // Centres the icon: a diameter of 48 with an icon of 24 gives an inset of 12 on each side, and
    // odd differences keep the half pixel.
    const qreal inset = (m_diameter - m_iconSize) / 2.0;
    AppIcons::paint(&painter, QRectF(inset, inset, m_iconSize, m_iconSize), m_icon, AppColors::onPrimary());
}
