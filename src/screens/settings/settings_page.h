#pragma once

#include "screens/shell/tab_page.h"

// The settings tab.
class SettingsPage : public TabPage
{
    Q_OBJECT

public:
    SettingsPage(TabNavigation::Navigate onNavigate,
                 TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent = nullptr);
};
