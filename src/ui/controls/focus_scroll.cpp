#include "ui/controls/focus_scroll.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QTimer>

namespace FocusScroll {

namespace {

class Follower : public QObject
{
public:
    explicit Follower(QScrollArea* area) : QObject(area), m_area(area)
    {
        area->viewport()->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { reveal(now); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // After the area has laid its content out for the new size.
        if (watched == m_area->viewport() && event->type() == QEvent::Resize)
            QTimer::singleShot(0, this, [this] { reveal(QApplication::focusWidget()); });
        return QObject::eventFilter(watched, event);
    }

private:
    void reveal(QWidget* focused)
    {
        const QWidget* content = m_area->widget();
        if (focused && content && content->isAncestorOf(focused))
            m_area->ensureWidgetVisible(focused);
    }

    QScrollArea* m_area;
};

} // namespace

void keepFocusVisible(QScrollArea* area)
{
    new Follower(area);
}

} // namespace FocusScroll
