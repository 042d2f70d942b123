/*
 * Shows the terms of service as a LegalTextView filled with thirteen title and content pairs from
 * the localization catalogue, opened as the body of an info dialog with a close button. The static
 * show looks up the texts of the widget it is given and builds a fresh view each time.
 */
#include "screens/settings/terms_of_service_widget.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "screens/settings/info_dialog.h"

// The pairs go to LegalTextView in catalogue order, section 1 first, read once from the texts
// passed in.
TermsOfServiceWidget::TermsOfServiceWidget(const AppLocalizations& texts, QWidget* parent)
    : LegalTextView(texts,
                    {
                        {texts.tosSection1Title(), texts.tosSection1Content()},
                        {texts.tosSection2Title(), texts.tosSection2Content()},
                        {texts.tosSection3Title(), texts.tosSection3Content()},
                        {texts.tosSection4Title(), texts.tosSection4Content()},
                        {texts.tosSection5Title(), texts.tosSection5Content()},
                        {texts.tosSection6Title(), texts.tosSection6Content()},
                        {texts.tosSection7Title(), texts.tosSection7Content()},
                        {texts.tosSection8Title(), texts.tosSection8Content()},
                        {texts.tosSection9Title(), texts.tosSection9Content()},
                        {texts.tosSection10Title(), texts.tosSection10Content()},
                        {texts.tosSection11Title(), texts.tosSection11Content()},
                        {texts.tosSection12Title(), texts.tosSection12Content()},
                        {texts.tosSection13Title(), texts.tosSection13Content()},
                    },
                    parent)
{
    setObjectName(QStringLiteral("termsOfServiceView"));
}

void TermsOfServiceWidget::show(QWidget* context)
{
    const AppLocalizations& texts = LocalizationsHolder::of(context);
    // The view is made without a parent and handed to InfoDialog::open as its body; the close
    // button's object name lets it be found by name.
    InfoDialog::open(context, texts.tosTitle(), new TermsOfServiceWidget(texts), texts.commonClose(),
                     QStringLiteral("termsOfServiceCloseButton"));
}
