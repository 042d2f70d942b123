/*
 * An icon button that switches between login and logout. setLoggedIn() swaps the icon and tooltip,
 * and each click reads m_loggedIn to either open the logout dialog or push the login page. The
 * tooltip is rebuilt on every language change.
 */
#include "screens/account/account_button.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "screens/account/account_routes.h"
#include "screens/account/logout_utils.h"
#include "ui/navigation/tab_navigation.h"

#include <QEvent>

AccountButton::AccountButton(QWidget* parent)
    : IconButton(AppIcon::Login, QString(), QStringLiteral("accountButton"), parent)
{
    // Only hidden explicitly: showing a button that has no parent yet would open it as a window.
    if (!TabNavigation::hasProfileTab())
        hide();
    connect(this, &IconButton::clicked, this, [this] {
        if (m_loggedIn)
            LogoutUtils::showLogoutDialog(this);
        else
            AccountRoutes::pushLoginPage(this);
    });
    retranslate();
}

void AccountButton::setLoggedIn(bool loggedIn)
{
    m_loggedIn = loggedIn;
    setAppIcon(loggedIn ? AppIcon::Logout : AppIcon::Login);
    // The tooltip text depends on the state, so it has to be set again here.
    retranslate();
}

void AccountButton::retranslate()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    setToolTipText(m_loggedIn ? messages.logoutTitle() : messages.loginTab());
}

void AccountButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    IconButton::changeEvent(event);
}
