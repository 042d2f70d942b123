/*
 * A QProxyStyle over Fusion that changes a few things and passes everything else on to Fusion.
 * Arrow primitives become the app's SVG chevrons and the style's own focus frames are skipped.
 * Non-editable combo boxes are drawn entirely here, with drawComplexControl, subControlRect and
 * sizeFromContents sharing the same constants so painting, hit areas and size hints agree.
 * Editable combo boxes go to Fusion unchanged. Scroll areas lose keyboard focus when polished, and
 * the line-edit clear button gets an SVG icon.
 */
#include "ui/theme/app_style.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"

#include <QPainter>
#include <QScrollArea>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <optional>

namespace {

// Combo box geometry in logical pixels: the chevron's largest side, the minimum field height, the
// frame's corner radius, the text's start inset and the width of the arrow strip at the trailing
// edge.
constexpr int kArrowSize = 18;
constexpr int kFieldHeight = 40;
constexpr int kFieldRadius = 8;
constexpr int kTextInset = 12;
constexpr int kArrowAreaWidth = 36;

std::optional<AppIcon> chevronFor(QStyle::PrimitiveElement element)
{
    switch (element) {
    case QStyle::PE_IndicatorArrowDown:
        return AppIcon::ChevronDown;
    case QStyle::PE_IndicatorArrowUp:
        return AppIcon::ChevronUp;
    case QStyle::PE_IndicatorArrowLeft:
        return AppIcon::ChevronLeft;
    case QStyle::PE_IndicatorArrowRight:
        return AppIcon::ChevronRight;
    default:
        return std::nullopt;
    }
}

void paintChevron(QPainter* painter, const QRect& area, AppIcon chevron, const QColor& color,
                  Qt::LayoutDirection direction)
{
    // The chevron never exceeds kArrowSize and always fits the area: a 36x40 arrow area gives 18,
    // a 10x40 area gives 10.
    const int side = std::min({kArrowSize, area.width(), area.height()});
    QRectF target(0, 0, side, side);
    target.moveCenter(QRectF(area).center());
    painter->save();
    if (direction == Qt::RightToLeft && AppIcons::pointsAlongReadingDirection(chevron)) {
        // The caller has already chosen the side; undo the icon's own mirroring.
        painter->translate(target.center().x() * 2, 0);
        painter->scale(-1, 1);
    }
    // AppIcons::paint mirrors around the same centre line inside this flip, so for a directional
    // chevron the two flips cancel and the arrow points the way the element names.
    AppIcons::paint(painter, target, chevron, color);
    painter->restore();
}

// Editable combo boxes yield null here, so every override below passes them on to Fusion together
// with their line edit.
const QStyleOptionComboBox* plainComboBox(const QStyleOption* option)
{
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    return combo && !combo->editable ? combo : nullptr;
}

} // namespace

// The proxy takes ownership of the Fusion style it is given.
AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::polish(QWidget* widget)
{
    // The base class polishes first so that the focus policy set afterwards is not overwritten.
    QProxyStyle::polish(widget);
    if (qobject_cast<QScrollArea*>(widget))
        widget->setFocusPolicy(Qt::NoFocus);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    // The focus ring around the control shows the focus; a frame of the style's own inside it
    // would show it twice.
    if (element == PE_FrameFocusRect)
        return;
    const std::optional<AppIcon> chevron = chevronFor(element);
    if (!chevron) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Uses the disabled group when the control is disabled, where the light palette holds the
    // faded text colour.
    const QPalette::ColorGroup group = (option->state & State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    paintChevron(painter, option->rect, *chevron, option->palette.color(group, QPalette::Text), option->direction);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const
{
    const QStyleOptionComboBox* combo = control == CC_ComboBox ? plainComboBox(option) : nullptr;
    if (!combo) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    using namespace AppColors;
    const bool enabled = combo->state & State_Enabled;
    const bool focused = combo->state & State_HasFocus;
    const bool hovered = combo->state & State_MouseOver;

    // The first matching state decides the border: disabled, then focused, then hovered. A focused
    // control under the mouse gets the 2-pixel primary border.
    QColor border = outline();
    qreal borderWidth = 1;
    if (!enabled) {
        border = withAlpha(onSurface(), 0.12);
    } else if (focused) {
        border = primary();
        borderWidth = 2;
    } else if (hovered) {
        border = onSurface();
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(border, borderWidth));
    painter->setBrush(enabled ? surface() : surfaceContainer());
    // Insetting by half the pen width keeps the stroke inside the rectangle: a 2-pixel pen moves
    // each edge in by 1.
    const qreal inset = borderWidth / 2;
    painter->drawRoundedRect(QRectF(combo->rect).adjusted(inset, inset, -inset, -inset), kFieldRadius, kFieldRadius);
    painter->restore();

    // Taken from subControlRect so that the drawn chevron sits exactly where the arrow's hit area
    // is.
    const QRect arrow = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
    paintChevron(painter, arrow, AppIcon::ChevronDown, enabled ? onSurfaceVariant() : withAlpha(onSurface(), 0.38),
                 combo->direction);
}

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                               const QWidget* widget) const
{
    const QStyleOptionComboBox* combo = control == CC_ComboBox ? plainComboBox(option) : nullptr;
    if (!combo)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const QRect area = combo->rect;
    QRect logical;
    switch (subControl) {
    case SC_ComboBoxArrow:
        // The strip ends at the right edge: an area from x 0 and 200 wide has right() 199, giving
        // x 164 and width 36, which covers 164 to 199.
        logical = QRect(area.right() - kArrowAreaWidth + 1, area.top(), kArrowAreaWidth, area.height());
        break;
    case SC_ComboBoxEditField:
        // The text starts 12 pixels in and stops where the arrow strip begins.
        logical = area.adjusted(kTextInset, 0, -kArrowAreaWidth, 0);
        break;
    case SC_ComboBoxFrame:
    case SC_ComboBoxListBoxPopup:
        // Returned as they are; visualRect would leave the full rectangle unchanged anyway.
        return area;
    default:
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
    // Written for left-to-right and mirrored here, so in right-to-left layouts the arrow strip
    // moves to the left edge.
    return visualRect(combo->direction, area, logical);
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                 const QWidget* widget) const
{
    if (type == CT_ComboBox && plainComboBox(option))
        return {contentsSize.width() + kTextInset + kArrowAreaWidth, std::max(contentsSize.height(), kFieldHeight)};
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

QIcon AppStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // Drawn from the Close SVG in the muted content colour; every other standard icon still comes
    // from Fusion.
    if (icon == SP_LineEditClearButton)
        return AppIcons::icon(AppIcon::Close, AppColors::onSurfaceVariant());
    return QProxyStyle::standardIcon(icon, option, widget);
}
