#pragma once

#include <QApplication>
#include <QWidget>

// Whether the keyboard's focus rests on the widget or on anything inside it.
inline bool hasFocusWithin(const QWidget* widget)
{
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == widget || widget->isAncestorOf(focused));
}
