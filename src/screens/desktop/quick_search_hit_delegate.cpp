/*
 * Paints each quick-search row by hand and maps a point in a row to the part under it. The same
 * rectangle functions serve painting, click routing in editorEvent and tool tips in helpEvent, so
 * each drawn button and its hit area coincide. Rows are laid out left to right and then mirrored
 * for right-to-left text. The code button exists only for hits that have a TOTP id. Tool tip texts
 * come from callbacks at the moment a tip shows.
 */
#include "screens/desktop/quick_search_hit_delegate.h"

#include "screens/desktop/quick_search_hit_model.h"
#include "ui/controls/list_row_painting.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// The gap between the row's edges and its contents, also kept between the text and the buttons.
constexpr int kPadding = 16;
constexpr int kButtonGap = 4;
// The icon size inside a kButtonSize button.
constexpr int kHitIconSize = 18;

// A rectangle of the row laid out left to right, mirrored for a right-to-left row.
QRect placed(const QStyleOptionViewItem& option, const QRect& leftToRight)
{
    if (option.direction != Qt::RightToLeft)
        return leftToRight;
    QRect mirrored = leftToRight;
    mirrored.moveLeft(option.rect.left() + option.rect.right() - leftToRight.right());
    return mirrored;
}

// The hover disc is drawn only under the pointer. QRect::center rounds down: a 32-px button from
// 352 gives 367 where the true centre is 367.5. The added 0.5 puts the 18-px icon at 358.5 to
// 376.5, exactly centred.
void paintButton(QPainter* painter, const QRect& rect, AppIcon icon, bool hovered)
{
    if (hovered) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppColors::withAlpha(AppColors::primary(), 0.08));
        painter->drawEllipse(rect);
    }
    const QRectF iconRect(rect.center().x() - kHitIconSize / 2.0 + 0.5, rect.center().y() - kHitIconSize / 2.0 + 0.5,
                          kHitIconSize, kHitIconSize);
    AppIcons::paint(painter, iconRect, icon, AppColors::onSurfaceVariant());
}

} // namespace

QuickSearchHitDelegate::QuickSearchHitDelegate(const QuickSearchHitModel& model, std::function<QString()> codeTip,
                                               std::function<QString()> copyTip, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_codeTip(std::move(codeTip)), m_copyTip(std::move(copyTip))
{
}

// QRect::right() is inclusive, hence the +1: a row ending at 399 gives a button from 352 to 383,
// leaving 16 px free at the edge.
QRect QuickSearchHitDelegate::copyButtonRect(const QStyleOptionViewItem& option) const
{
    const QRect& row = option.rect;
    return placed(option, QRect(row.right() - kPadding - kButtonSize + 1, row.center().y() - kButtonSize / 2,
                                kButtonSize, kButtonSize));
}

// Sits kButtonGap to the left of the copy button. For a row ending at 399, left = 399 - 16 - 64 -
// 4 + 1 = 316, so it ends at 347, 4 px before 352. Rows without a code get an empty rectangle,
// which paint and partAt read as no button.
QRect QuickSearchHitDelegate::codeButtonRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!m_model.hit(index.row()).hasTotp())
        return {};
    const QRect& row = option.rect;
    return placed(option, QRect(row.right() - kPadding - 2 * kButtonSize - kButtonGap + 1,
                                row.center().y() - kButtonSize / 2, kButtonSize, kButtonSize));
}

// An empty rectangle contains no point, so on rows without a code the test falls through to the
// copy button and then to the row.
QuickSearchHitDelegate::Part QuickSearchHitDelegate::partAt(const QStyleOptionViewItem& option,
                                                            const QModelIndex& index, const QPoint& position) const
{
    if (codeButtonRect(option, index).contains(position))
        return Part::CodeButton;
    if (copyButtonRect(option).contains(position))
        return Part::CopyButton;
    return Part::Row;
}

// The painter state is saved and restored around all drawing, because render hints, pens and
// brushes change here.
void QuickSearchHitDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect& row = option.rect;
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    ListRowPainting::paintState(painter, option);

    const QRect code = codeButtonRect(option, index);
    // With a code button, buttonsWidth = 32 + 32 + 4 = 68, so a 400-px row leaves 400 - 48 - 68 =
    // 284 px for text: left padding, right padding and one padding before the buttons.
    const int buttonsWidth = kButtonSize + (code.isEmpty() ? 0 : kButtonSize + kButtonGap);
    const QRect text = placed(option, QRect(row.left() + kPadding, row.top() + 10,
                                            row.width() - 3 * kPadding - buttonsWidth, row.height() - 20));
    // AlignAbsolute keeps Left and Right from being flipped again by the layout direction. The
    // side is chosen here because the rectangle is already mirrored.
    const Qt::Alignment alignment =
        Qt::AlignVCenter | Qt::AlignAbsolute | (option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);

    const QFont titleFont = AppTheme::font(TextRole::TitleSmall);
    const QFont subtitleFont = AppTheme::font(TextRole::Caption);
    const QRect titleRect(text.left(), text.top(), text.width(), text.height() / 2);
    // The subtitle starts one pixel below the title's inclusive bottom. For a 40-px text area,
    // both halves get 20 px.
    const QRect subtitleRect(text.left(), titleRect.bottom() + 1, text.width(), text.height() - titleRect.height());
    ListRowPainting::paintLine(painter, titleRect, alignment, titleFont, AppColors::onSurface(),
                               index.data().toString());
    ListRowPainting::paintLine(painter, subtitleRect, alignment, subtitleFont, AppColors::onSurfaceVariant(),
                               index.data(QuickSearchHitModel::kSubtitleRole).toString());

    // The option carries no pointer position, so hover is judged from the cursor mapped into
    // option.widget. Without a widget, (-1, -1) lies in no button.
    const QPoint pointer = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    if (!code.isEmpty())
        paintButton(painter, code, AppIcon::Pin, hovered && code.contains(pointer));
    const QRect copy = copyButtonRect(option);
    paintButton(painter, copy, AppIcon::Copy, hovered && copy.contains(pointer));

    ListRowPainting::paintDivider(painter, row);
    painter->restore();
}

QSize QuickSearchHitDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width of its own: the list gives every row its whole width, at whatever size the window
    // has. The list keeps the first row's size for all; a width taken from the list when the rows
    // were made would stay after the window shrinks to the quick search's size.
    return {0, kRowHeight};
}

// Acts only on a left-button release inside the row and consumes it. Other events return false and
// go on to the view's own handling.
bool QuickSearchHitDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                         const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease || !index.isValid())
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
    emit clicked(index.row(), partAt(option, index, mouse->position().toPoint()));
    return true;
}

// A tip shows over a button. Over the rest of the row any tip is hidden, and the event is still
// consumed, so the base class does not look up a tip of its own.
bool QuickSearchHitDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    switch (partAt(option, index, event->pos())) {
    case Part::CodeButton:
        QToolTip::showText(event->globalPos(), m_codeTip(), view);
        return true;
    case Part::CopyButton:
        QToolTip::showText(event->globalPos(), m_copyTip(), view);
        return true;
    case Part::Row:
        break;
    }
    QToolTip::hideText();
    return true;
}
