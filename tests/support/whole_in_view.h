#pragma once

#include <QRect>
#include <QWidget>

// Whether the whole widget shows: each of its ancestors, a scroll area's viewport among them, cuts
// off what lies outside it.
inline bool wholeInView(const QWidget* widget)
{
    const QRect shown(widget->mapTo(widget->window(), QPoint()), widget->size());
    for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (!QRect(ancestor->mapTo(widget->window(), QPoint()), ancestor->size()).contains(shown))
            return false;
    }
    return widget->isVisible();
}
