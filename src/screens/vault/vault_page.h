#pragma once

#include "screens/shell/tab_page.h"

// The vault tab: the user's categories of password entries.
class VaultPage : public TabPage
{
    Q_OBJECT

public:
    VaultPage(TabNavigation::Navigate onNavigate,
              TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent = nullptr);
};
