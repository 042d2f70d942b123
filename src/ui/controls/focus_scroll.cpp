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
    explicit Follower(QScrollArea* area) : QObject(area)
    {
        area->viewport()->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { reveal(now); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // After the area has laid its content out for the new size.
        const QScrollArea* scrollArea = area();
        if (scrollArea && watched == scrollArea->viewport() && event->type() == QEvent::Resize)
            QTimer::singleShot(0, this, [this] { reveal(QApplication::focusWidget()); });
        return QObject::eventFilter(watched, event);
    }

private:
    // Null while the area is being destroyed: its viewport and focus still change then.
    QScrollArea* area() const { return qobject_cast<QScrollArea*>(parent()); }

    void reveal(QWidget* focused)
    {
        QScrollArea* scrollArea = area();
        const QWidget* content = scrollArea ? scrollArea->widget() : nullptr;
        if (focused && content && content->isAncestorOf(focused))
            scrollArea->ensureWidgetVisible(focused);
    }
};

} // namespace

void keepFocusVisible(QScrollArea* area)
{
    new Follower(area);
}

} // namespace FocusScroll
