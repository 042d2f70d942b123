#include "app/home_tree.h"

#include "screens/lock/lock_wrapper.h"
#include "screens/shell/main_navigation.h"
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
    return new AppUpdateGate(new LockWrapper(&tabsWithPushedPages));
}

} // namespace HomeTree
