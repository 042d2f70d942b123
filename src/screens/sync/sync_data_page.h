#pragma once

#include "screens/shell/tab_page.h"

// The sync tab: the exchange of the vault with another device.
class SyncDataPage : public TabPage
{
    Q_OBJECT

public:
    SyncDataPage(TabNavigation::Navigate onNavigate,
                 TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent = nullptr);
};
