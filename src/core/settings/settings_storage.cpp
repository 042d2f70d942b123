/*
 * Maps the account state to a key in the platform key-value store and reads and writes the
 * settings document there. The key is the prefix plus the user id for a logged-in account,
 * otherwise the anonymous key. Reading goes through StoredDocument with SettingsText, whose read
 * turns a text it cannot parse into no content.
 */
#include "core/settings/settings_storage.h"

#include "core/storage/stored_document.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"

#include <stdexcept>

namespace {

const QString kKeyPrefix = QStringLiteral("settings_vo_");
const QString kAnonymousKey = QStringLiteral("settings_vo_anonymous");

// A text that cannot be read gives the defaults as a whole: the content of a document with
// nothing in it.
struct SettingsText
{
    using Content = SettingsVO;

    static std::optional<SettingsVO> read(const QString& text)
    {
        try {
            // Only std::invalid_argument is caught, which is what fromJsonText throws for text
            // that is not JSON, not an object or has a wrong-typed field.
            return SettingsVO::fromJsonText(text);
        } catch (const std::invalid_argument&) {
            return std::nullopt;
        }
    }
};

} // namespace

QString SettingsStorage::currentKey()
{
    const auto account = Account::load();
    // Logged in means an account whose access is still valid at the platform clock's current time,
    // so an access that runs out moves readers to the anonymous document.
    const bool loggedIn = account && account->hasValidAccessAt(Platform::clock().now().toMSecsSinceEpoch());
    return keyForAccount(account, loggedIn);
}

QString SettingsStorage::keyForAccount(const std::optional<Account>& account, bool loggedIn)
{
    if (!account || !loggedIn)
        return kAnonymousKey;
    return kKeyPrefix + account->userId;
}

std::optional<QString> SettingsStorage::userKey(const std::optional<Account>& account)
{
    // An empty user id gives none rather than the bare prefix.
    if (!account || account->userId.isEmpty())
        return std::nullopt;
    return kKeyPrefix + account->userId;
}

SettingsVO SettingsStorage::load()
{
    return load(currentKey());
}

SettingsVO SettingsStorage::load(const QString& key)
{
    return StoredDocument<SettingsText>::load(key).content();
}

void SettingsStorage::save(const SettingsVO& settings)
{
    // The key is worked out again at write time, so the document goes where load() would read it
    // now.
    Platform::keyValueStore().setString(currentKey(), settings.toJsonText());
}

SettingsVO SettingsStorage::update(const QString& key, const std::function<SettingsVO(const SettingsVO&)>& change)
{
    // The document is read again from `key` just before the write, so fields another writer stored
    // there meanwhile reach `change`.
    const SettingsVO changed = change(load(key));
    Platform::keyValueStore().setString(key, changed.toJsonText());
    return changed;
}
