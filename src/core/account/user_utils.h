#pragma once

#include <QString>

// Small helpers of the account screens.
class UserUtils
{
public:
    // A display name for an e-mail address: "jane.doe@example.com" gives "Jane Doe". The part
    // before the first "@", with ".", "_" and "-" as spaces, each word with its first letter upper-
    // cased and the rest lower-cased, joined with single spaces; "User" when no word is left.
    static QString extractNameFromEmail(const QString& email);
};
