#pragma once

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

// What activates a widget that acts like a button without being one (a card, a line of text).
namespace Activation {

// Enter, Return or Space pressed, not repeated.
inline bool byKey(const QKeyEvent* event)
{
    const int key = event->key();
    return (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !event->isAutoRepeat();
}

// The left button released over the widget.
inline bool byClick(const QWidget* widget, const QMouseEvent* event)
{
    return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}

} // namespace Activation
