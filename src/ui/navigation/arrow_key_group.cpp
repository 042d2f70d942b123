/*
 * Moves the focus among added widgets with the arrow keys along one orientation, through an event
 * filter on each widget. Left and Right swap in right-to-left layouts. Hidden and disabled items
 * are skipped, and the ends do not wrap.
 */
#include "ui/navigation/arrow_key_group.h"

#include <QKeyEvent>
#include <QWidget>

ArrowKeyGroup::ArrowKeyGroup(Qt::Orientation orientation, QObject* parent) : QObject(parent), m_orientation(orientation)
{
}

namespace {

constexpr char kGroupProperty[] = "quillboxArrowKeyGroup";

} // namespace

void ArrowKeyGroup::add(QWidget* item)
{
    m_items.append(item);
    // Membership is recorded on the widget itself, so holds() can answer without a reference to
    // the group; it cannot tell which group holds the widget.
    item->setProperty(kGroupProperty, true);
    item->installEventFilter(this);
}

bool ArrowKeyGroup::holds(const QWidget* item)
{
    return item->property(kGroupProperty).toBool();
}

bool ArrowKeyGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // A key press on a widget not in the list passes through.
    const qsizetype at = m_items.indexOf(qobject_cast<QWidget*>(watched));
    if (at < 0)
        return QObject::eventFilter(watched, event);
    const bool vertical = m_orientation == Qt::Vertical;
    // The direction is taken from the focused item, so in a right-to-left row Right steps
    // backwards.
    const bool rightToLeft = m_items.at(at)->layoutDirection() == Qt::RightToLeft;
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Up:
        step = vertical ? -1 : 0;
        break;
    case Qt::Key_Down:
        step = vertical ? 1 : 0;
        break;
    case Qt::Key_Left:
        step = vertical ? 0 : (rightToLeft ? 1 : -1);
        break;
    case Qt::Key_Right:
        step = vertical ? 0 : (rightToLeft ? -1 : 1);
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    // An arrow with any modifier other than the keypad moves nothing, but the filter still
    // consumes it.
    if (key->modifiers() & ~Qt::KeypadModifier)
        step = 0;
    // The search steps over hidden or disabled items and stops at either end. For example, with
    // items A, B (disabled) and C, Right on A passes B and focuses C.
    for (qsizetype next = at + step; step != 0 && next >= 0 && next < m_items.size(); next += step) {
        QWidget* item = m_items.at(next);
        if (item && item->isVisible() && item->isEnabled()) {
            item->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            break;
        }
    }
    // All four arrows are consumed, even those across the orientation that move nothing, so the
    // focused widget never sees them.
    return true;
}
