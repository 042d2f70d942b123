#pragma once

class QWidget;

// The home route: the tab frame inside the navigator that holds the pages pushed over it. It is
// built in this one place because the app object builds it at start and the account editions'
// login page builds it anew after a login. Views that must cover the tabs and every pushed page
// (the update gate, the hide-tip scope, the quick-search host, the lock) wrap the navigator here,
// each around the next, in that order from the outside in.
namespace HomeTree {

QWidget* build();

} // namespace HomeTree
