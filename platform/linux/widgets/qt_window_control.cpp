#include "platform/linux/widgets/qt_window_control.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWindow>

QtWindowControl::QtWindowControl(QWidget* window, QObject* parent) : WindowControl(parent), m_window(window)
{
    m_window->installEventFilter(this);
}

void QtWindowControl::show()
{
    if (m_window)
        m_window->show();
}

void QtWindowControl::hide()
{
    if (m_window)
        m_window->hide();
}

void QtWindowControl::focus()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->activateWindow();
    // Qt's widgets forget their active window as soon as it hides, while the window system's side
    // keeps the focus window until a focus-out that a quick show again cancels. Always-on-top is
    // set by hiding and showing the window, so a quick search opened over the active main window
    // held the keyboard with no active window for its widgets: no caret, no ring, no Tab. The
    // focus window stays ours, so the widgets are told so again.
    if (QGuiApplication::focusWindow() == m_window->windowHandle() && QApplication::activeWindow() != m_window)
        QApplication::setActiveWindow(m_window);
}

bool QtWindowControl::isVisible() const
{
    return m_window && m_window->isVisible();
}

bool QtWindowControl::isFocused() const
{
    return m_window && m_window->isActiveWindow();
}

bool QtWindowControl::isMinimized() const
{
    return m_window && m_window->isMinimized();
}

void QtWindowControl::unminimize()
{
    if (m_window)
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
}

QRect QtWindowControl::bounds() const
{
    return m_window ? m_window->geometry() : QRect();
}

void QtWindowControl::setBounds(const QRect& bounds)
{
    if (m_window)
        m_window->setGeometry(bounds);
}

void QtWindowControl::setAlwaysOnTop(bool onTop)
{
    if (!m_window || m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Changing a window's flags hides it; a window that was up stays up.
    const bool visible = m_window->isVisible();
    m_window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        m_window->show();
}

void QtWindowControl::setPreventClose(bool prevent)
{
    m_preventClose = prevent;
}

void QtWindowControl::destroy()
{
    if (!m_window)
        return;
    m_window->removeEventFilter(this);
    m_preventClose = false;
    m_window->close();
}

bool QtWindowControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::Close && m_preventClose) {
        event->ignore();
        emit closeRequested();
        return true;
    }
    if (event->type() == QEvent::WindowActivate)
        emit focused();
    return false;
}
