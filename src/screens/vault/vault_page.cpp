#include "screens/vault/vault_page.h"

#include "app_localizations.h"

VaultPage::VaultPage(TabNavigation::Navigate onNavigate,
                     TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent)
    : TabPage(TabNavigation::kVault, &AppLocalizations::vaultTitle, std::move(onNavigate), {}, parent)
{
    setObjectName(QStringLiteral("vaultPage"));
    registerForTabSelection(registerTabSelectedCallback);
}
