#pragma once

// Tells when the first frame that painted a given widget is finished: the frame is the expose or
// update request of its window, painted and flushed within that one event and, on an X server, on
// its screen: the server has handled the requests that drew it.
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <xcb/xcb.h>

class FirstFrameProbe : public QObject
{
public:
    using Target = std::function<bool(const QWidget&)>;

    FirstFrameProbe(Target target, std::function<void()> done) : m_target(std::move(target)), m_done(std::move(done))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool finished() const { return m_finished; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_finished)
            return false;
        if (event->type() == QEvent::Paint && watched->isWidgetType() && m_target(*static_cast<QWidget*>(watched)))
            m_painted = true;
        if (event->type() != QEvent::Expose && event->type() != QEvent::UpdateRequest)
            return false;
        const bool handled = watched->event(event);
        if (m_painted) {
            m_finished = true;
            waitForScreen();
            m_done();
        }
        return handled;
    }

private:
    // The server answers a request only after every request sent before it, the flushed image
    // among them.
    static void waitForScreen()
    {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr)
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    Target m_target;
    std::function<void()> m_done;
    bool m_painted = false;
    bool m_finished = false;
};
