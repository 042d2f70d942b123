#include "app/home_tree.h"

#include "app/main_navigation.h"
#include "core/desktop/desktop_shell_service.h"
#include "screens/desktop/desktop_hide_tip_scope.h"
#include "screens/desktop/desktop_shell_host.h"
#include "screens/lock/lock_wrapper.h"
#include "screens/update/app_update_gate.h"
#include "ui/navigation/navigator.h"

namespace HomeTree {

namespace {

QWidget* tabsWithPushedPages()
{
    auto* pages = new Navigator;
    pages->setObjectName(QStringLiteral("homeNavigator"));
    pages->push(new MainNavigation);
    return pages;
}

} // namespace

QWidget* build()
{
    // The lock re-creates the navigator on every unlock, so nothing may keep a pointer into it.
    auto* gate =
        new AppUpdateGate(new DesktopHideTipScope(new DesktopShellHost(new LockWrapper(&tabsWithPushedPages))));
    gate->setQuitAction([] { DesktopShellService::instance().quitApp(); });
    return gate;
}

} // namespace HomeTree
