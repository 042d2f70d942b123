/*
 * Moves the keyboard focus with the arrow keys between widgets placed on a grid, acting as an
 * event filter on each widget added. add records each widget's row and column and grows the grid's
 * extent. The filter finds the place of the widget that got the key and turns the key into a
 * one-place step. It then walks that way until focusableAt finds a visible, enabled widget or the
 * grid ends.
 */
#include "ui/controls/arrow_key_group.h"

#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

ArrowKeyGroup::ArrowKeyGroup(Qt::Orientation orientation, QObject* parent) : QObject(parent), m_orientation(orientation)
{
}

ArrowKeyGroup::ArrowKeyGroup(QObject* parent) : QObject(parent) {}

namespace {

constexpr char kGroupProperty[] = "quillboxArrowKeyGroup";

} // namespace

void ArrowKeyGroup::add(QWidget* item)
{
    // In a column or a row, the next index is the count of places so far. For example, the third
    // widget added to a vertical group lands at row 2, column 0.
    const int next = int(m_places.size());
    if (m_orientation == Qt::Vertical)
        add(item, next, 0);
    else
        add(item, 0, next);
}

void ArrowKeyGroup::add(QWidget* item, int row, int column)
{
    m_places.append({item, row, column});
    // The extent bounds the walk, and places left empty still count toward it.
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
    // The property lets holds() answer for a widget without knowing which group it belongs to.
    item->setProperty(kGroupProperty, true);
    item->installEventFilter(this);
}

bool ArrowKeyGroup::holds(const QWidget* item)
{
    return item->property(kGroupProperty).toBool();
}

QWidget* ArrowKeyGroup::focusableAt(int row, int column) const
{
    const auto place = std::find_if(m_places.cbegin(), m_places.cend(), [row, column](const Place& candidate) {
        return candidate.row == row && candidate.column == column;
    });
    // QPointer reads as null once its widget is deleted, so that place is passed over like an
    // empty one.
    if (place == m_places.cend() || !place->item || !place->item->isVisible() || !place->item->isEnabled())
        return nullptr;
    return place->item;
}

bool ArrowKeyGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto from = std::find_if(m_places.cbegin(), m_places.cend(),
                                   [watched](const Place& place) { return place.item == watched; });
    if (from == m_places.cend())
        return QObject::eventFilter(watched, event);
    // Left and Right are mirrored for right-to-left items: there, Left steps to column + 1.
    const int forward = from->item->layoutDirection() == Qt::RightToLeft ? -1 : 1;
    int rowStep = 0;
    int columnStep = 0;
    switch (key->key()) {
    case Qt::Key_Up:
        rowStep = -1;
        break;
    case Qt::Key_Down:
        rowStep = 1;
        break;
    case Qt::Key_Left:
        columnStep = -forward;
        break;
    case Qt::Key_Right:
        columnStep = forward;
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    // With any modifier but the keypad's, the arrow is swallowed without moving the focus, so it
    // cannot leave the group.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return true;
    int row = from->row + rowStep;
    int column = from->column + columnStep;
    // The walk steps past places with no focusable widget. For example, Right from column 0 tries
    // columns 1, 2 and so on to the grid's end, and the key is consumed even when nothing is
    // found.
    for (; row >= 0 && row < m_rows && column >= 0 && column < m_columns; row += rowStep, column += columnStep) {
        if (QWidget* item = focusableAt(row, column)) {
            // The reason tells the widget whether the focus came forward or back.
            item->setFocus(rowStep + columnStep > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            break;
        }
    }
    return true;
}
