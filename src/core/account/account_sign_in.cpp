/*
 * Writes what a successful login leaves in the stores: the record through Account::save, then the
 * provider markers in the key-value store. The e-mail path builds the record itself and ends its
 * access 30 days after the platform clock's now. The provider path stores the server's record
 * unchanged.
 */
#include "core/account/account_sign_in.h"

#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"

#include <QDateTime>

namespace AccountSignIn {

Account storeEmailLogin(const UserLoginResult& result, const QString& email)
{
    const Account account{
        .userId = result.userId,
        .email = email,
        .accessToken = result.sessionKey,
        .expiredAt = Platform::clock().now().toMSecsSinceEpoch() + kEmailSessionMsecs,
    };
    Account::save(account);
    Platform::keyValueStore().setString(QStringLiteral("auth_provider"), QStringLiteral("email"));
    return account;
}

void storeProviderLogin(const Account& account, const QString& userName, const QString& provider)
{
    Account::save(account);
    Platform::keyValueStore().setString(QStringLiteral("user_name"), userName);
    Platform::keyValueStore().setString(QStringLiteral("auth_provider"), provider);
}

} // namespace AccountSignIn
