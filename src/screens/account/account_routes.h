#pragma once

#include <functional>

class QWidget;

// The routes of the account editions: the login page pushed over the tabs on the navigator that
// holds them, inside the lock; and, on the app's outermost navigator, the login page as the only
// route and the app's whole home tree put back after a login, so that the lock and the
// quick-search window work as after a start.
namespace AccountRoutes {

using HomeTreeBuilder = std::function<QWidget*()>;

// The app hands over how it builds its home tree; the screens cannot reach the app layer.
void setHomeTreeBuilder(HomeTreeBuilder builder);

void pushLoginPage(QWidget* from);
void showLoginPageOnly(QWidget* from);
void showApp(QWidget* from);

} // namespace AccountRoutes
