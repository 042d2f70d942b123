#pragma once

#include "core/account/account.h"
#include "core/account/user_login_result.h"

#include <QString>

// What a successful login leaves in the stores. Store failures throw PlatformError.
namespace AccountSignIn {

// An e-mail session lasts 30 days from the login.
constexpr qint64 kEmailSessionMsecs = 2'592'000'000;

// Saves the account of an e-mail login (by password or by e-mailed code) and sets `auth_provider`
// to "email"; `user_name` stays as it is.
Account storeEmailLogin(const UserLoginResult& result, const QString& email);

// Saves the account the server sent for a provider login, with the user's name as the provider
// gave it (or empty) under `user_name` and the provider's wire name under `auth_provider`.
void storeProviderLogin(const Account& account, const QString& userName, const QString& provider);

} // namespace AccountSignIn
