#pragma once

#include "ui/theme/app_icons.h"

#include <QList>
#include <QString>
#include <functional>

class AppLocalizations;

// What the tab frame hands its tab pages, and the tabs as the frame, the sidebar and the bottom
// bar know them.
namespace TabNavigation {

// Selects the tab with the given index.
using Navigate = std::function<void(int index)>;
// Work a tab wants done each time it is selected, also when it was selected already.
using TabSelectedCallback = std::function<void()>;
// Stores a tab's callback; a later registration replaces the earlier one.
using RegisterTabSelectedCallback = std::function<void(TabSelectedCallback callback)>;

constexpr int kVault = 0;
constexpr int kGenerator = 1;
constexpr int kSecurity = 2;
constexpr int kAuthenticator = 3;
constexpr int kSyncData = 4;
constexpr int kSettings = 5;
constexpr int kProfile = 6;

// The profile tab exists only in the account editions, that is every edition but "single".
bool hasProfileTab();

struct Destination
{
    int index;
    AppIcon icon;
    QString (AppLocalizations::*label)() const;
    // Ends the object names of the widgets that lead there ("Vault" in "sidebarItemVault").
    QLatin1String name;
};

// The tabs of this edition in index order.
QList<Destination> destinations();

} // namespace TabNavigation
