#include "core/account/sidebar_user.h"

#include "clock.h"
#include "key_value_store.h"
#include "core/account/account.h"
#include "platform.h"
#include "platform_error.h"

#include <QDateTime>
#include <QDebug>
#include <QStringList>

namespace {

const QString kFallbackName = QStringLiteral("User");

QString storedText(const QString& key)
{
    try {
        return Platform::keyValueStore().string(key).value_or(QString());
    } catch (const PlatformError& error) {
        qWarning().noquote() << "Sidebar could not read" << key << ":" << error.what();
        return {};
    }
}

std::optional<Account> storedAccount()
{
    try {
        return Account::load();
    } catch (const PlatformError& error) {
        qWarning().noquote() << "Sidebar could not read the account:" << error.what();
        return std::nullopt;
    }
}

QStringList wordsOf(const QString& text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

// The first character, kept whole when it lies outside the Basic Multilingual Plane.
QString firstLetter(const QString& word)
{
    return word.left(word.front().isHighSurrogate() ? 2 : 1);
}

} // namespace

SidebarUser SidebarUser::load()
{
    SidebarUser user;
    const std::optional<Account> account = storedAccount();
    user.loggedIn = account && account->hasValidAccessAt(Platform::clock().now().toMSecsSinceEpoch());
    user.email = account ? account->email : QString();
    if (user.email.isEmpty())
        user.email = storedText(QStringLiteral("user_email"));
    QString name = storedText(QStringLiteral("user_name"));
    if (name.isEmpty() && !user.email.isEmpty())
        name = nameFromEmail(user.email);
    user.name = name.isEmpty() ? kFallbackName : name;
    return user;
}

QString SidebarUser::initials(const QString& name)
{
    const QStringList words = wordsOf(name);
    if (words.isEmpty())
        return QStringLiteral("U");
    QString initials = firstLetter(words[0]);
    if (words.size() >= 2)
        initials += firstLetter(words[1]);
    return initials.toUpper();
}

QString SidebarUser::nameFromEmail(const QString& email)
{
    QString local = email.section(u'@', 0, 0);
    for (const QChar separator : {u'.', u'_', u'-'})
        local.replace(separator, u' ');
    QStringList words = wordsOf(local);
    for (QString& word : words) {
        const QString first = firstLetter(word);
        word = first.toUpper() + word.mid(first.size()).toLower();
    }
    return words.isEmpty() ? kFallbackName : words.join(u' ');
}
