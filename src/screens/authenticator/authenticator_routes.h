#pragma once

#include <QString>

class QWidget;

// How another feature opens the authenticator as a page of its own, without knowing the page:
// pushed on the navigator that holds `from`.
namespace AuthenticatorRoutes {

// Opens the page on the account with that id, or on the list for the empty id. Answers the page,
// or null when `from` is on no navigator.
QWidget* pushTotpPage(QWidget* from, const QString& totpId);

} // namespace AuthenticatorRoutes
