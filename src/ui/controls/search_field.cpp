#include "ui/controls/search_field.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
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

} // namespace

void decorate(QLineEdit* field, AccessibleControl::Message name)
{
    QAction* icon =
        field->addAction(AppIcons::icon(AppIcon::Search, AppColors::onSurfaceVariant()), QLineEdit::LeadingPosition);
    icon->setObjectName(QLatin1String(kIconAction));
    AccessibleControl::nameAfter(field, name);
    new ButtonNames(field);
}

} // namespace SearchField
