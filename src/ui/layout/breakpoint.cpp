#include "ui/layout/breakpoint.h"

#include <QEvent>
#include <QWidget>

bool Breakpoint::isWide(const QWidget* widget)
{
    return widget && isWideWidth(widget->window()->width());
}

Breakpoint::Breakpoint(QWidget* watched) : QObject(watched), m_watched(watched)
{
    m_watched->installEventFilter(this);
    followWindow();
    m_wide = isWide(m_watched);
}

bool Breakpoint::eventFilter(QObject* watched, QEvent* event)
{
    // An ancestor may be moved into a window without telling the watched widget, so the window
    // is looked up again whenever something could have changed it.
    const bool watchedMoved =
        watched == m_watched && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show);
    // A widget hidden inside a shown window waits for its next Show: the window may be resized for
    // something else meanwhile (the quick-search panel narrows it), and the widget must not switch
    // layouts, or its tab selection, for a width it is never shown at.
    const bool watchedHiddenInShownWindow = m_window && m_window->isVisible() && !m_watched->isVisible();
    const bool windowResized = watched == m_window && event->type() == QEvent::Resize && !watchedHiddenInShownWindow;
    if (watchedMoved || windowResized) {
        followWindow();
        reevaluate();
    }
    return QObject::eventFilter(watched, event);
}

void Breakpoint::followWindow()
{
    QWidget* window = m_watched->window();
    if (window == m_window)
        return;
    if (m_window && m_window != m_watched)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window != m_watched)
        m_window->installEventFilter(this);
}

void Breakpoint::reevaluate()
{
    const bool wide = isWide(m_watched);
    if (wide == m_wide)
        return;
    m_wide = wide;
    emit wideChanged(wide);
}
