#include "ui/layout/after_first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Watches the whole application, as the widget itself gets no paint event where its children
// cover it; only until the first paint inside the widget.
class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget* widget, std::function<void()> work)
        : QObject(widget), m_widget(widget), m_work(std::move(work))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() || !m_work)
            return false;
        auto* painted = static_cast<QWidget*>(watched);
        if (painted != m_widget && !m_widget->isAncestorOf(painted))
            return false;
        QCoreApplication::instance()->removeEventFilter(this);
        QTimer::singleShot(0, m_widget, std::exchange(m_work, {}));
        deleteLater();
        return false;
    }

private:
    QWidget* m_widget;
    std::function<void()> m_work;
};

} // namespace

namespace AfterFirstPaint {

void run(QWidget* widget, std::function<void()> work)
{
    new FirstPaintWatch(widget, std::move(work));
}

} // namespace AfterFirstPaint
