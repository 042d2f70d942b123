#include "ui/controls/accessible_control.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace AccessibleControl {

namespace {

constexpr char kRoleProperty[] = "quillboxAccessibleRole";

bool isPressed(QAccessible::Role role)
{
    return role == QAccessible::Button || role == QAccessible::ListItem || role == QAccessible::Link;
}

class RoleWidget : public QAccessibleWidget
{
public:
    RoleWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (isPressed(role()) && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& actionName) override
    {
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
    const QVariant role = widget->property(kRoleProperty);
    return role.isValid() ? new RoleWidget(widget, QAccessible::Role(role.toInt())) : nullptr;
}

class CatalogueName : public QObject
{
public:
    CatalogueName(QWidget* widget, Message message) : QObject(widget), m_widget(widget), m_message(message)
    {
        widget->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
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
    static const bool installed = [] {
        QAccessible::installFactory(&roleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(kRoleProperty, int(role));
}

void nameAfter(QWidget* widget, Message message)
{
    new CatalogueName(widget, message);
}

void markRegion(QWidget* area, Message title)
{
    setRole(area, QAccessible::Pane);
    nameAfter(area, title);
}

void markRegion(QWidget* area, const QString& title)
{
    setRole(area, QAccessible::Pane);
    area->setAccessibleName(title);
}

} // namespace AccessibleControl
