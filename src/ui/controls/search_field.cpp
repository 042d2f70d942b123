#include "ui/controls/search_field.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"

#include <QAction>
#include <QColor>
#include <QEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QToolButton>

namespace SearchField {

namespace {

constexpr char kIconAction[] = "searchFieldIcon";
// The name Qt gives the action of a line edit's clear button.
constexpr char kClearAction[] = "_q_qlineeditclearaction";

// Qt makes a button for each action of a line edit, named only by the action's text, which icons
// have none of. The clear button comes and goes with the text, so each new one is named as it is
// polished for showing.
class ButtonNames : public QObject
{
public:
    explicit ButtonNames(QLineEdit* field) : QObject(field), m_field(field)
    {
        field->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && (event->type() == QEvent::ChildPolished || event->type() == QEvent::LanguageChange))
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        const AppLocalizations& texts = LocalizationsHolder::of(m_field);
        for (auto* button : m_field->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            const QAction* action = button->defaultAction();
            if (!action)
                continue;
            if (action->objectName() == QLatin1String(kClearAction))
                button->setAccessibleName(texts.vaultClearSearchTooltip());
            else if (action->objectName() == QLatin1String(kIconAction))
                button->setAccessibleName(texts.commonSearch());
        }
    }

    QLineEdit* m_field;
};

// Fills the field's rectangle with the colour it stands on before the field paints itself over it,
// so that the corners its rounding leaves show that colour and the field covers its rectangle: a
// widget that covers its rectangle repaints alone. Focused, the field blinks its cursor twice a
// second for as long as the app is left alone; else each blink would repaint, under the cursor,
// every widget from the window down.
class Ground : public QObject
{
public:
    Ground(QLineEdit* field, const QColor& color) : QObject(field), m_field(field), m_color(color)
    {
        field->setAttribute(Qt::WA_OpaquePaintEvent);
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field)
            return false;
        if (event->type() != QEvent::Paint)
            return false;
        QPainter(m_field).fillRect(static_cast<QPaintEvent*>(event)->rect(), m_color);
        // A style sheet takes the promise back whenever it polishes the field again, as it does
        // when the focus comes or goes; the next paint gives it once more.
        if (!m_field->testAttribute(Qt::WA_OpaquePaintEvent))
            m_field->setAttribute(Qt::WA_OpaquePaintEvent);
        return false;
    }

private:
    QLineEdit* m_field;
    QColor m_color;
};

} // namespace

void decorate(QLineEdit* field, AccessibleControl::Message name)
{
    QAction* icon =
        field->addAction(AppIcons::icon(AppIcon::Search, AppColors::onSurfaceVariant()), QLineEdit::LeadingPosition);
    icon->setObjectName(QLatin1String(kIconAction));
    AccessibleControl::nameAfter(field, name);
    new ButtonNames(field);
}

void paintGround(QLineEdit* field, const QColor& ground)
{
    new Ground(field, ground);
}

} // namespace SearchField
