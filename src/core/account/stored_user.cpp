#include "core/account/stored_user.h"

#include "core/account/account.h"
#include "core/account/user_utils.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"
#include "platform/platform_error.h"

#include <QDateTime>
#include <QDebug>

namespace {

QString storedText(const QString& key)
{
    try {
        return Platform::keyValueStore().string(key).value_or(QString());
    } catch (const PlatformError& error) {
        qWarning().noquote() << "The stored user could not be read from" << key << ":" << error.what();
        return {};
    }
}

std::optional<Account> storedAccount()
{
    try {
        return Account::load();
    } catch (const PlatformError& error) {
        qWarning().noquote() << "The stored user could not be read from the account:" << error.what();
        return std::nullopt;
    }
}

} // namespace

StoredUser StoredUser::load()
{
    StoredUser user;
    const std::optional<Account> account = storedAccount();
    user.loggedIn = account && account->hasValidAccessAt(Platform::clock().now().toMSecsSinceEpoch());
    user.email = account ? account->email : QString();
    if (user.email.isEmpty())
        user.email = storedText(QStringLiteral("user_email"));
    const QString name = storedText(QStringLiteral("user_name"));
    if (!name.isEmpty())
        user.name = name;
    else if (!user.email.isEmpty())
        user.name = UserUtils::extractNameFromEmail(user.email);
    return user;
}
