#include "screens/sync/sync_data_page.h"

#include "app_localizations.h"

SyncDataPage::SyncDataPage(TabNavigation::Navigate onNavigate,
                           TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent)
    : TabPage(TabNavigation::kSyncData, &AppLocalizations::syncDataTitle, std::move(onNavigate), {}, parent)
{
    setObjectName(QStringLiteral("syncDataPage"));
    registerForTabSelection(registerTabSelectedCallback);
}
