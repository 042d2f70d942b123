#pragma once

#include <QStyleOptionViewItem>

class QColor;
class QFont;
class QPainter;
class QRect;
class QString;

// What every row that an item delegate draws for a list of hits shares: the marks of the current
// row, the pointer and the keyboard focus, its user text, and the line under it.
namespace ListRowPainting {

// The current row's tint (the pointer's, lighter, on another row) and the focus frame.
void paintState(QPainter* painter, const QStyleOptionViewItem& option);
// One line of user text, cut with an ellipsis at its own end: a Latin title in a right-to-left row
// still reads and elides left to right.
void paintLine(QPainter* painter, const QRect& rect, Qt::Alignment alignment, const QFont& font, const QColor& color,
               const QString& text);
// The thin divider at the row's bottom.
void paintDivider(QPainter* painter, const QRect& row);

} // namespace ListRowPainting
