/*
 * Keeps the home-tree builder handed over by the app in a function-local static. The login page
 * and the home tree are put on navigators found from a given widget.
 */
#include "screens/account/account_routes.h"

#include "screens/account/login_page.h"
#include "ui/navigation/navigator.h"

#include <QWidget>

namespace AccountRoutes {

namespace {

HomeTreeBuilder& homeTreeBuilder()
{
    static HomeTreeBuilder builder;
    return builder;
}

Navigator* outermostNavigator(QWidget* from)
{
    Navigator* found = Navigator::of(from);
    // Walks up through enclosing navigators until none encloses the current one, ending at the
    // outermost one.
    while (Navigator* outer = Navigator::of(found))
        found = outer;
    return found;
}

} // namespace

void setHomeTreeBuilder(HomeTreeBuilder builder)
{
    homeTreeBuilder() = std::move(builder);
}

void pushLoginPage(QWidget* from)
{
    // Pushed on the navigator that holds the tabs, under the lock, which covers it like any page.
    if (Navigator* navigator = Navigator::of(from))
        navigator->push(new LoginPage);
}

void showLoginPageOnly(QWidget* from)
{
    if (Navigator* navigator = outermostNavigator(from))
        navigator->removeAllAndPush(new LoginPage);
}

void showApp(QWidget* from)
{
    Navigator* navigator = outermostNavigator(from);
    // Does nothing until setHomeTreeBuilder() has been given a callable.
    if (navigator && homeTreeBuilder())
        navigator->removeAllAndPush(homeTreeBuilder()());
}

} // namespace AccountRoutes
