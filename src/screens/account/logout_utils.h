#pragma once

#include <functional>

class QWidget;

// Logging out of the account editions: the confirmation, the server's notice, the removal of every
// stored trace of the account, and the login page as the only screen.
class LogoutUtils
{
public:
    // Opens the confirmation over the caller's page and returns at once.
    static void showLogoutDialog(QWidget* context);
    // The sidebar's and headers' logout action for a page.
    static std::function<void()> actionFor(QWidget* context);
    static void logout(QWidget* context);

private:
    // Removes `account`, then `user_email`, `user_name`, `auth_provider`, `user_id`, `session_key`
    // and `user_sex`, in this order. The profile caches and the settings stay.
    static void clearAccountData();
};
