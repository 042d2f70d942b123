/*
 * Draws a navigation item by hand in one of two arrangements fixed at construction: the icon
 * beside the label or above it. The owning navigation sets the selection through setSelected,
 * which also updates the accessible state and the geometry, because a selected label uses a
 * heavier font and so changes the size hint. Hover is tracked from enter and leave events.
 * paintEvent hands off to the painter for the arrangement, and both painters take their font from
 * labelFont.
 */
#include "ui/navigation/nav_item_button.h"

#include "ui/controls/accessible_control.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/focus_ring.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kBesideIconSize = 20;
constexpr int kBesideHeight = 44;
constexpr int kBesidePadding = 12;
constexpr int kBesideSpacing = 14;
constexpr int kAboveIconSize = 24;
constexpr int kAboveHeight = 60;
constexpr int kAboveLabelPixels = 12;
constexpr qreal kItemRadius = 8;

} // namespace

NavItemButton::NavItemButton(AppIcon icon, Arrangement arrangement, const QString& objectName, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_arrangement(arrangement)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    // Clicks leave no focus ring behind; the keyboard still reaches every item.
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setCornerRadius(this, kItemRadius);
    // One of the navigation's tabs, the selected one being the tab shown.
    AccessibleControl::setRole(this, QAccessible::PageTab);
    AccessibleControl::setSelected(this, false);
    // Beside the label, the item expands to fill the sidebar's width. Above it, the item keeps its
    // preferred width, and the bar's stretch factors divide the space.
    setSizePolicy(m_arrangement == Arrangement::IconBesideLabel ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                  QSizePolicy::Fixed);
}

void NavItemButton::setSelected(bool selected)
{
    // Returns early when nothing changes, which skips the relayout and the repaint.
    if (m_selected == selected)
        return;
    m_selected = selected;
    AccessibleControl::setSelected(this, selected);
    // Needed because labelFont switches between Body and BodyStrong, so the text advance in
    // sizeHint can change.
    updateGeometry();
    update();
}

QFont NavItemButton::labelFont() const
{
    QFont font = AppTheme::font(m_selected ? TextRole::BodyStrong : TextRole::Body);
    // Only the pixel size is overridden, to 12, so the selected label is still drawn in the
    // stronger weight.
    if (m_arrangement == Arrangement::IconAboveLabel)
        font.setPixelSize(kAboveLabelPixels);
    return font;
}

QSize NavItemButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    if (m_arrangement == Arrangement::IconBesideLabel)
        return {kBesidePadding * 2 + kBesideIconSize + kBesideSpacing + metrics.horizontalAdvance(text()),
                kBesideHeight};
    // The wider of the icon and the label, plus 16: a 50-pixel label gives 66 by 60, and any label
    // narrower than 24 gives 40 by 60.
    return {qMax(kAboveIconSize, metrics.horizontalAdvance(text())) + 16, kAboveHeight};
}

QSize NavItemButton::minimumSizeHint() const
{
    // Long labels are cut short rather than widening the sidebar or the bar.
    if (m_arrangement == Arrangement::IconBesideLabel)
        return {kBesidePadding * 2 + kBesideIconSize, kBesideHeight};
    // Beside the label this is 44 wide, just the padding and the icon; above it, 32. Below the
    // size hint, the painters elide the text.
    return {kAboveIconSize + 8, kAboveHeight};
}

void NavItemButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavItemButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NavItemButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_arrangement == Arrangement::IconBesideLabel)
        paintBesideLabel(painter);
    else
        paintAboveLabel(painter);
}

void NavItemButton::paintBesideLabel(QPainter& painter)
{
    // The half-pixel inset keeps the antialiased edge of the rounded shape inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor background = Qt::transparent;
    // Selection comes first, so a selected item shows the same brand tint while it is pressed or
    // hovered.
    if (m_selected)
        background = AppColors::withAlpha(AppColors::brand(), 0.10);
    else if (isDown())
        background = AppColors::withAlpha(AppColors::onSurface(), 0.08);
    else if (m_hovered)
        background = AppColors::withAlpha(AppColors::onSurface(), 0.04);
    QPainterPath shape;
    shape.addRoundedRect(area, kItemRadius, kItemRadius);
    painter.fillPath(shape, background);

    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const int iconTop = (height() - kBesideIconSize) / 2;
    // Right to left, the icon mirrors to the right edge: width minus 12 minus 20.
    const int iconLeft = rightToLeft ? width() - kBesidePadding - kBesideIconSize : kBesidePadding;
    AppIcons::paint(&painter, QRectF(iconLeft, iconTop, kBesideIconSize, kBesideIconSize), m_icon,
                    m_selected ? AppColors::brand() : AppColors::onSurfaceVariant());

    const int textStart = kBesidePadding + kBesideIconSize + kBesideSpacing;
    // The text starts at 12 + 20 + 14 = 46 and keeps 12 at the far end, so its width is width
    // minus 58, clamped to zero on narrower items.
    const int textWidth = qMax(0, width() - textStart - kBesidePadding);
    // Right to left, the text area starts at the left padding and ends 46 pixels before the right
    // edge, which mirrors the left-to-right layout.
    const QRect textArea(rightToLeft ? kBesidePadding : textStart, 0, textWidth, height());
    painter.setFont(labelFont());
    painter.setPen(m_selected ? AppColors::brand() : AppColors::onSurface());
    const QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, textWidth);
    // The side beside the icon, whatever the direction the painter reads out of the label's own
    // script: an Arabic label would otherwise mirror a plain right alignment away from the icon.
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignAbsolute | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft),
                     shown);
}

void NavItemButton::paintAboveLabel(QPainter& painter)
{
    const QColor color = m_selected ? AppColors::brand() : AppColors::onSurfaceVariant();
    // This arrangement draws no background for the selection, only for focus, press or hover. The
    // layer is inset by 4 pixels, is tinted brand when focused, and is stronger (0.10 rather than
    // 0.05) while pressed.
    if (hasFocus() || isDown() || m_hovered) {
        const QColor layer =
            AppColors::withAlpha(hasFocus() ? AppColors::brand() : AppColors::onSurface(), isDown() ? 0.10 : 0.05);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), kItemRadius, kItemRadius);
        painter.fillPath(shape, layer);
    }
    constexpr int kIconTop = 9;
    AppIcons::paint(&painter, QRectF((width() - kAboveIconSize) / 2.0, kIconTop, kAboveIconSize, kAboveIconSize),
                    m_icon, color);
    painter.setFont(labelFont());
    painter.setPen(color);
    // One line of text that starts 9 + 24 + 4 = 37 pixels down, with 2-pixel margins at the sides.
    const QRect textArea(2, kIconTop + kAboveIconSize + 4, width() - 4, painter.fontMetrics().height());
    const QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width());
    painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignTop, shown);
}
