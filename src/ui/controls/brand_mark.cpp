/*
 * Fixes the widget at diameter by diameter and hands the icon, both sizes, and the brand and
 * on-primary colours to AppIcons::paintBadge on every paint.
 */
#include "ui/controls/brand_mark.h"

#include "ui/theme/app_colors.h"

#include <QPainter>

BrandMark::BrandMark(int diameter, int iconSize, AppIcon icon, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_iconSize(iconSize), m_icon(icon)
{
    setFixedSize(diameter, diameter);
}

void BrandMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    AppIcons::paintBadge(&painter, {m_icon, m_diameter, m_iconSize, AppColors::brand(), AppColors::onPrimary()});
}
