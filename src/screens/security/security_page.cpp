#include "screens/security/security_page.h"

#include "app_localizations.h"

SecurityPage::SecurityPage(TabNavigation::Navigate onNavigate,
                           TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent)
    : TabPage(TabNavigation::kSecurity, &AppLocalizations::securityDashboardTitle, std::move(onNavigate), {}, parent)
{
    setObjectName(QStringLiteral("securityPage"));
    registerForTabSelection(registerTabSelectedCallback);
}
