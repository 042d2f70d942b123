#pragma once

#include "ui/controls/icon_button.h"

// The account button of a page header in the account editions: while nobody is logged in it
// opens the login page above the app, while an account is logged in it asks to log out. The
// page says which, since it already knows; the single edition never shows it.
class AccountButton : public IconButton
{
    Q_OBJECT

public:
    explicit AccountButton(QWidget* parent = nullptr);

    void setLoggedIn(bool loggedIn);
    bool isLoggedIn() const { return m_loggedIn; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    bool m_loggedIn = false;
};
