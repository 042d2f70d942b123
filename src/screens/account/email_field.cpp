/*
 * Wraps the page's line edit in a labelled field with e-mail input hints. The label and
 * placeholder are set on construction and again on every language change.
 */
#include "screens/account/email_field.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"

#include <QEvent>
#include <QLineEdit>

EmailField::EmailField(QLineEdit* controller, QWidget* parent) : LabelledField(controller, parent)
{
    // These hints ask the input method for e-mail characters without automatic capitals.
    controller->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    retranslate();
}

void EmailField::retranslate()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    setLabel(messages.emailLabel());
    edit()->setPlaceholderText(messages.emailHint());
}

void EmailField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    LabelledField::changeEvent(event);
}
