#pragma once

#include "screens/shell/tab_page.h"

// The password generator tab.
class PasswordGeneratorPage : public TabPage
{
    Q_OBJECT

public:
    explicit PasswordGeneratorPage(TabNavigation::Navigate onNavigate, QWidget* parent = nullptr);
};
