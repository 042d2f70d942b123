#pragma once

// Tells when the first frame that painted a given widget is finished: the frame is the expose or
// update request of its window, painted and flushed within that one event.
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <functional>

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
            m_done();
        }
        return handled;
    }

private:
    Target m_target;
    std::function<void()> m_done;
    bool m_painted = false;
    bool m_finished = false;
};
