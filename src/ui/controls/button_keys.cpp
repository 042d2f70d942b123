#include "ui/controls/button_keys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>

ButtonKeys::ButtonKeys(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("buttonKeys"));
}

void ButtonKeys::installOn(QCoreApplication& application)
{
    if (application.findChild<ButtonKeys*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new ButtonKeys(&application));
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    // A key the focused widget left alone travels up through its parents; only the button that
    // has its window's focus answers it.
    if (!button || button->window()->focusWidget() != button)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    // Held down, the key presses once, as Space does.
    if (!key->isAutoRepeat())
        button->click();
    return true;
}
