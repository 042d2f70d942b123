#pragma once

#include <QString>

// The user that the sidebar's account box shows, as the account screens stored it.
struct SidebarUser
{
    QString name = QStringLiteral("User");
    QString email;
    bool loggedIn = false;

    // The e-mail address of the stored account, else the stored `user_email`; the name from
    // `user_name`, else made from the address, else "User". Logged in while the stored account's
    // access has not expired. A store that cannot be read is logged and counts as holding nothing.
    static SidebarUser load();

    // The first letters of the first two words, upper-cased; "U" for a name without words.
    static QString initials(const QString& name);
    // "jane.doe@example.com" gives "Jane Doe": the part before the first "@", with ".", "_" and
    // "-" as spaces, each word capitalised; "User" when no word is left.
    static QString nameFromEmail(const QString& email);
};
