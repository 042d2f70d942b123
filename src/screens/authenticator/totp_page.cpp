#include "screens/authenticator/totp_page.h"

#include "app_localizations.h"

TotpPage::TotpPage(TabNavigation::Navigate onNavigate,
                   TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent)
    : TabPage(TabNavigation::kAuthenticator, &AppLocalizations::totpAuthenticatorTitle, std::move(onNavigate), {},
              parent)
{
    setObjectName(QStringLiteral("totpPage"));
    registerForTabSelection(registerTabSelectedCallback);
}
