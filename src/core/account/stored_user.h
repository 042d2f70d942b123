#pragma once

#include <QString>

// The user as the account screens stored them, for the views that name who is using the app.
struct StoredUser
{
    QString name = QStringLiteral("User");
    QString email;
    bool loggedIn = false;

    // The e-mail address of the stored account, else the stored `user_email`; the name from
    // `user_name`, else made from the address, else "User". Logged in while the stored account's
    // access has not expired. A store that cannot be read is logged and counts as holding nothing.
    static StoredUser load();
};
