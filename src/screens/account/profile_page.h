#pragma once

#include "screens/shell/tab_page.h"

// The profile tab of the account editions: the logged-in user's account.
class ProfilePage : public TabPage
{
    Q_OBJECT

public:
    ProfilePage(TabNavigation::Navigate onNavigate,
                TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent = nullptr);
};
