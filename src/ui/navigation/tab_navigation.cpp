/*
 * Builds the list of tabs for this edition from the fixed indices in the header. The profile tab
 * is added only when the configured feature is not "single", and when added it always comes last.
 */
#include "ui/navigation/tab_navigation.h"

#include "app_localizations.h"
#include "core/config/app_config.h"

namespace TabNavigation {

bool hasProfileTab()
{
    return AppConfig::feature() != QLatin1String("single");
}

QList<Destination> destinations()
{
    // The six tabs that every edition shows, listed in index order so that each tab's position in
    // the list equals its index.
    QList<Destination> tabs = {
        {kVault, AppIcon::Shield, &AppLocalizations::navVault, QLatin1String("Vault")},
        {kGenerator, AppIcon::Key, &AppLocalizations::navGenerator, QLatin1String("Generator")},
        {kSecurity, AppIcon::ErrorOutline, &AppLocalizations::navSecurity, QLatin1String("Security")},
        {kAuthenticator, AppIcon::PhoneLock, &AppLocalizations::totpAuthenticatorTitle, QLatin1String("Authenticator")},
        {kSyncData, AppIcon::Sync, &AppLocalizations::navSyncData, QLatin1String("SyncData")},
        {kSettings, AppIcon::Settings, &AppLocalizations::navSettings, QLatin1String("Settings")},
    };
    if (hasProfileTab())
        tabs.append({kProfile, AppIcon::Person, &AppLocalizations::navProfile, QLatin1String("Profile")});
    return tabs;
}

} // namespace TabNavigation
