/*
 * Watches a widget through an event filter so a test can react to each paint.
 */
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>

// Runs `painted` whenever the widget is painted.
class PaintProbe : public QObject
{
public:
    PaintProbe(QWidget* widget, std::function<void()> painted) : m_painted(std::move(painted))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted();
        // Returning false lets the paint go on to the widget.
        return false;
    }

private:
    std::function<void()> m_painted;
};
