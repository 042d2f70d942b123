#pragma once

#include "screens/shell/tab_page.h"

// The security tab: the analysis of the vault's passwords.
class SecurityPage : public TabPage
{
    Q_OBJECT

public:
    SecurityPage(TabNavigation::Navigate onNavigate,
                 TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent = nullptr);
};
