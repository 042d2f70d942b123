/*
 * Gives widgets an accessible role, a selected state and a translated name through dynamic
 * properties on the widget itself. setRole stores the role and, on its first call, installs
 * roleFactory. Qt then asks that factory for each widget's interface, and a widget carrying the
 * role property gets a RoleWidget. RoleWidget reads the checkable, checked and selected state back
 * from the button and the property, and turns its press action into a Space press and release.
 * CatalogueName follows the widget's language changes and resets its accessible name each time.
 */
#include "ui/controls/accessible_control.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace AccessibleControl {

namespace {

constexpr char kRoleProperty[] = "quillboxAccessibleRole";
constexpr char kSelectedProperty[] = "quillboxAccessibleSelected";

// These are the roles that get the press action. A widget given any other role keeps only the
// actions of QAccessibleWidget.
bool isPressed(QAccessible::Role role)
{
    return role == QAccessible::Button || role == QAccessible::ListItem || role == QAccessible::Link ||
           role == QAccessible::RadioButton || role == QAccessible::PageTab;
}

class RoleWidget : public QAccessibleWidget
{
public:
    RoleWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text kind) const override
    {
        const QString text = QAccessibleWidget::text(kind);
        const auto* button = qobject_cast<const QAbstractButton*>(widget());
        // A button without a name of its own is named by its text, as Qt's own buttons are.
        if (kind == QAccessible::Name && text.isEmpty() && button)
            return button->text();
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget()); button && button->isCheckable()) {
            state.checkable = true;
            state.checked = button->isChecked();
        }
        // The property is absent until setSelected is first called, so a widget never given a
        // selection is not reported as selectable at all.
        const QVariant selected = widget()->property(kSelectedProperty);
        if (selected.isValid()) {
            state.selectable = true;
            state.selected = selected.toBool();
        }
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // A disabled widget offers no press action.
        if (isPressed(role()) && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& actionName) override
    {
        // Any other action name, or a role outside isPressed, goes to the base class unchanged.
        if (actionName != pressAction() || !isPressed(role()))
            return QAccessibleWidget::doAction(actionName);
        // Every such widget answers Space as a click; the key keeps one path for both.
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::sendEvent(widget(), &key);
        }
    }
};

QAccessibleInterface* roleFactory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Asked once per class of the widget's ancestry; answering for its own class is enough.
    if (!widget || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    // An invalid property means setRole was never called on this widget. Returning nullptr then
    // leaves the widget to Qt's own interfaces.
    const QVariant role = widget->property(kRoleProperty);
    return role.isValid() ? new RoleWidget(widget, QAccessible::Role(role.toInt())) : nullptr;
}

class CatalogueName : public QObject
{
public:
    // The filter is parented to the widget, so it is deleted with it. apply() runs once now, so
    // the name is set before any language change arrives.
    CatalogueName(QWidget* widget, Message message) : QObject(widget), m_widget(widget), m_message(message)
    {
        widget->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the watched widget's own LanguageChange re-reads the catalogue. The event always
        // goes on to the widget.
        if (watched == m_widget && event->type() == QEvent::LanguageChange)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply() { m_widget->setAccessibleName((LocalizationsHolder::of(m_widget).*m_message)()); }

    QWidget* m_widget;
    Message m_message;
};

} // namespace

void setRole(QWidget* widget, QAccessible::Role role)
{
    // A function-local static runs its initializer once, so the factory is installed only on the
    // first setRole, however many widgets get a role.
    static const bool installed = [] {
        QAccessible::installFactory(&roleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The role is stored as an int. roleFactory turns it back with
    // QAccessible::Role(role.toInt()).
    widget->setProperty(kRoleProperty, int(role));
}

void setSelected(QWidget* widget, bool selected)
{
    const QVariant before = widget->property(kSelectedProperty);
    widget->setProperty(kSelectedProperty, selected);
    // No event is sent when the value is first set or is unchanged. For example, a first call with
    // true only stores the property, and a later call with false announces the change.
    if (!before.isValid() || before.toBool() == selected)
        return;
    // Only the selected flag is marked as changed. The new value is then read through
    // RoleWidget::state().
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void nameAfter(QWidget* widget, Message message)
{
    // Each call adds one more CatalogueName to the widget. Every one of them rewrites the name on
    // each language change.
    new CatalogueName(widget, message);
}

void markRegion(QWidget* area, Message title)
{
    setRole(area, QAccessible::Pane);
    nameAfter(area, title);
}

// Unlike the Message form above, this name is set once and is not renewed on a language change.
void markRegion(QWidget* area, const QString& title)
{
    setRole(area, QAccessible::Pane);
    area->setAccessibleName(title);
}

} // namespace AccessibleControl
