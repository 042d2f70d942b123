/*
 * Feeds LegalTextView the privacy policy as heading-and-body pairs, the introduction followed by
 * sections one to nine, read from the localizations it is given. show builds one of these with the
 * localizations found from the context widget and passes it to InfoDialog::open, which takes
 * ownership of the body; that is why the view is made without a parent.
 */
#include "screens/settings/privacy_policy_widget.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "screens/settings/info_dialog.h"

PrivacyPolicyWidget::PrivacyPolicyWidget(const AppLocalizations& texts, QWidget* parent)
    : LegalTextView(texts,
                    {
                        {texts.privacyPolicyIntroTitle(), texts.privacyPolicyIntroContent()},
                        {texts.privacyPolicySection1Title(), texts.privacyPolicySection1Content()},
                        {texts.privacyPolicySection2Title(), texts.privacyPolicySection2Content()},
                        {texts.privacyPolicySection3Title(), texts.privacyPolicySection3Content()},
                        {texts.privacyPolicySection4Title(), texts.privacyPolicySection4Content()},
                        {texts.privacyPolicySection5Title(), texts.privacyPolicySection5Content()},
                        {texts.privacyPolicySection6Title(), texts.privacyPolicySection6Content()},
                        {texts.privacyPolicySection7Title(), texts.privacyPolicySection7Content()},
                        {texts.privacyPolicySection8Title(), texts.privacyPolicySection8Content()},
                        {texts.privacyPolicySection9Title(), texts.privacyPolicySection9Content()},
                    },
                    parent)
{
    // Object name used to find the view once it is open.
    setObjectName(QStringLiteral("privacyPolicyView"));
}

void PrivacyPolicyWidget::show(QWidget* context)
{
    // Texts come from the context's holder at the moment of opening, so the policy appears in the
    // language in use then.
    const AppLocalizations& texts = LocalizationsHolder::of(context);
    InfoDialog::open(context, texts.privacyPolicyTitle(), new PrivacyPolicyWidget(texts), texts.commonClose(),
                     QStringLiteral("privacyPolicyCloseButton"));
}
