#include "ui/controls/focus_scroll.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QTimer>

namespace FocusScroll {

namespace {

constexpr char kFollowerName[] = "quillboxFocusScroll";

class Follower : public QObject
{
public:
    explicit Follower(QScrollArea* area) : QObject(area) { area->viewport()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // After the area has laid its content out for the new size.
        const auto* area = qobject_cast<QScrollArea*>(parent());
        if (area && watched == area->viewport() && event->type() == QEvent::Resize)
            QTimer::singleShot(0, this, [] { reveal(QApplication::focusWidget()); });
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Every area around the control scrolls, the innermost first, so that a list inside a
// scrolled page shows the row and the page shows the list.
void reveal(QWidget* focused)
{
    if (!focused)
        return;
    for (QWidget* ancestor = focused->parentWidget(); ancestor && !ancestor->isWindow();
         ancestor = ancestor->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(ancestor);
        const QWidget* content = area ? area->widget() : nullptr;
        if (content && content->isAncestorOf(focused))
            area->ensureWidgetVisible(focused);
    }
}

void installOn(QApplication& application)
{
    if (application.findChild<QObject*>(QLatin1String(kFollowerName), Qt::FindDirectChildrenOnly))
        return;
    auto* follower = new QObject(&application);
    follower->setObjectName(QLatin1String(kFollowerName));
    QObject::connect(&application, &QApplication::focusChanged, follower, [](QWidget*, QWidget* now) { reveal(now); });
}

void keepFocusVisible(QScrollArea* area)
{
    // The application's follower brings the control into view when it takes the focus, also where
    // nothing installed it before (a page on its own); this one follows the area's resizes.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        installOn(*application);
    new Follower(area);
}

} // namespace FocusScroll
