#include "ui/navigation/arrow_keys.h"

#include "ui/controls/arrow_key_group.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>

namespace {

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Qt keeps the arrows of exclusive buttons, and of buttons inside an item view, among their
// neighbours; any other button's arrows walk the tab chain.
bool walksTheTabChain(const QAbstractButton& button)
{
    const QWidget* parent = button.parentWidget();
    const bool inItemView = parent && qobject_cast<const QAbstractItemView*>(parent->parentWidget());
    return !button.autoExclusive() && !button.group() && !inItemView && !ArrowKeyGroup::holds(&button);
}

// The key travels up from the focused control, which left it alone, through the area around it.
bool reachesAreaAroundFocus(const QAbstractScrollArea& area)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus != &area && area.isAncestorOf(focus);
}

} // namespace

ArrowKeys::ArrowKeys(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("arrowKeys"));
}

void ArrowKeys::installOn(QCoreApplication& application)
{
    if (application.findChild<ArrowKeys*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new ArrowKeys(&application));
}

bool ArrowKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !isArrow(static_cast<const QKeyEvent*>(event)->key()))
        return false;
    const auto* button = qobject_cast<const QAbstractButton*>(watched);
    const auto* area = qobject_cast<const QAbstractScrollArea*>(watched);
    if ((button && walksTheTabChain(*button)) || (area && reachesAreaAroundFocus(*area))) {
        event->accept();
        return true;
    }
    return false;
}
