#include "screens/settings/settings_page.h"

#include "app_localizations.h"

SettingsPage::SettingsPage(TabNavigation::Navigate onNavigate,
                           TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent)
    : TabPage(TabNavigation::kSettings, &AppLocalizations::settingsTitle, std::move(onNavigate), {}, parent)
{
    setObjectName(QStringLiteral("settingsPage"));
    registerForTabSelection(registerTabSelectedCallback);
}
