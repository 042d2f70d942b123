/*
 * Sets up a flat tool button that shows a coloured app icon. It keeps both the icon and its
 * colour, so changing either one rebuilds the icon from the two.
 */
#include "ui/controls/icon_button.h"

#include "ui/theme/app_colors.h"

namespace {

constexpr int kButtonIconSize = 24;
constexpr int kButtonSize = 40;

} // namespace

IconButton::IconButton(AppIcon icon, const QString& toolTip, const QString& objectName, QWidget* parent)
    : QToolButton(parent), m_icon(icon), m_color(AppColors::onSurfaceVariant())
{
    setObjectName(objectName);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    // m_icon and m_color are initialised in the member list, so this first render already uses
    // them.
    setIcon(AppIcons::icon(m_icon, m_color));
    setToolTipText(toolTip);
}

void IconButton::setAppIcon(AppIcon icon)
{
    m_icon = icon;
    setIcon(AppIcons::icon(m_icon, m_color));
}

void IconButton::setIconColor(const QColor& color)
{
    m_color = color;
    setIcon(AppIcons::icon(m_icon, m_color));
}

void IconButton::setToolTipText(const QString& toolTip)
{
    setToolTip(toolTip);
    // A single text serves as both the tool tip and the accessible name.
    setAccessibleName(toolTip);
}

QSize IconButton::sizeHint() const
{
    // The side is at least 40 px: a 24 px icon gives 40, and a 32 px icon gives 48.
    const int side = qMax(kButtonSize, iconSize().width() + 16);
    return {side, side};
}
