/*
 * Shared painters for rows drawn by item delegates: a state tint with a focus frame, a line of
 * text cut with an ellipsis, and a divider at the bottom. Each one takes the painter and the
 * geometry from its caller and keeps no state of its own.
 */
#include "ui/controls/list_row_painting.h"

#include "ui/theme/app_colors.h"

#include <QFontMetrics>
#include <QPainter>

void ListRowPainting::paintState(QPainter* painter, const QStyleOptionViewItem& option)
{
    const QRect& row = option.rect;
    // Selection wins over hover: a selected row under the pointer gets the 8% tint, not 8% plus
    // 4%.
    if (option.state.testFlag(QStyle::State_Selected))
        painter->fillRect(row, AppColors::withAlpha(AppColors::primary(), 0.08));
    else if (option.state.testFlag(QStyle::State_MouseOver))
        painter->fillRect(row, AppColors::withAlpha(AppColors::primary(), 0.04));
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter->setPen(QPen(AppColors::primary(), 2));
        painter->setBrush(Qt::NoBrush);
        // A 2 px pen on a rectangle inset by 1 px keeps the whole frame inside the row.
        painter->drawRect(row.adjusted(1, 1, -1, -1));
    }
}

void ListRowPainting::paintLine(QPainter* painter, const QRect& rect, Qt::Alignment alignment, const QFont& font,
                                const QColor& color, const QString& text)
{
    painter->setFont(font);
    painter->setPen(color);
    // Takes the direction from the text itself, so the ellipsis falls at the text's own end
    // whatever the row's direction.
    painter->setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    painter->drawText(rect, alignment, QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
}

void ListRowPainting::paintDivider(QPainter* painter, const QRect& row)
{
    painter->setPen(QPen(AppColors::outlineVariant(), 1));
    // Drawn along the bottom edge of the row's rectangle.
    painter->drawLine(row.bottomLeft(), row.bottomRight());
}
