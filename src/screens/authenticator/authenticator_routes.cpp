/*
 * Builds a TotpPage for the given id and pushes it onto the navigator that holds `from`.
 */
#include "screens/authenticator/authenticator_routes.h"

#include "screens/authenticator/totp_page.h"
#include "ui/navigation/navigator.h"

namespace AuthenticatorRoutes {

QWidget* pushTotpPage(QWidget* from, const QString& totpId)
{
    Navigator* navigator = Navigator::of(from);
    // Nothing is built when there is no navigator.
    if (!navigator)
        return nullptr;
    auto* page = new TotpPage(totpId);
    navigator->push(page);
    return page;
}

} // namespace AuthenticatorRoutes
