#include "screens/account/profile_page.h"

#include "app_localizations.h"

ProfilePage::ProfilePage(TabNavigation::Navigate onNavigate,
                         TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent)
    : TabPage(TabNavigation::kProfile, &AppLocalizations::profileTitle, std::move(onNavigate), {}, parent)
{
    setObjectName(QStringLiteral("profilePage"));
    registerForTabSelection(registerTabSelectedCallback);
}
