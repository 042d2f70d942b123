/*
 * Gives a line edit an event filter, owned by the field, that swallows Return and Enter and runs a
 * stored action instead. runOnEnter() installs any action directly. pressOnEnter() wraps a button
 * click in such an action.
 */
#include "ui/controls/form_submit.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace FormSubmit {

namespace {

class EnterFilter : public QObject
{
public:
    EnterFilter(QLineEdit* field, std::function<void()> action) : QObject(field), m_action(std::move(action))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Keypad Enter carries KeypadModifier, which is masked out. Any other modifier, such as
        // Shift with Return, lets the key through untouched.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
            return QObject::eventFilter(watched, event);
        // An auto-repeated key is still swallowed but does not run the action again, so holding
        // Enter submits once.
        if (!key->isAutoRepeat())
            m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

} // namespace

void pressOnEnter(QLineEdit* field, QAbstractButton* button)
{
    // The QPointer becomes null if the button is deleted before Enter is pressed, and the click is
    // then skipped.
    runOnEnter(field, [button = QPointer<QAbstractButton>(button)] {
        // click() itself refuses a disabled button; a hidden one is not part of the form just now.
        if (button && button->isVisibleTo(button->window()))
            button->click();
    });
}

void runOnEnter(QLineEdit* field, std::function<void()> action)
{
    new EnterFilter(field, std::move(action));
}

} // namespace FormSubmit
