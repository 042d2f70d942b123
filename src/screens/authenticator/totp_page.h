#pragma once

#include "screens/shell/tab_page.h"

// The authenticator tab: the stored authenticator accounts and their one-time codes. Shown as a tab it gets
// the tab frame's operations; pushed as a page of its own it gets none and draws no sidebar.
class TotpPage : public TabPage
{
    Q_OBJECT

public:
    explicit TotpPage(TabNavigation::Navigate onNavigate = {},
                      TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback = {},
                      QWidget* parent = nullptr);
};
