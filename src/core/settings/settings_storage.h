#pragma once

#include "core/account/account.h"
#include "core/settings/settings_vo.h"

#include <QString>
#include <functional>
#include <optional>

// Chooses where the settings document lives: one document per logged-in account and one for use
// without an account. A login, a logout or an access that runs out switches the document every
// reader sees, without copying anything. Store failures throw PlatformError.
class SettingsStorage
{
public:
    // The key of the current account's document, or of the anonymous one while no account is
    // logged in.
    static QString currentKey();
    static QString keyForAccount(const std::optional<Account>& account, bool loggedIn);
    // The document key of the stored account whether or not it is logged in; none without an
    // account or with an empty user id.
    static std::optional<QString> userKey(const std::optional<Account>& account);

    // The settings under the current key as every reader sees them: the defaults when nothing is
    // stored or the stored text cannot be read (not JSON, not an object, a value of a wrong type).
    static SettingsVO load();
    // The settings under `key`, read as load() reads them.
    static SettingsVO load(const QString& key);
    // Writes the settings document under the current key.
    static void save(const SettingsVO& settings);
    // Applies `change` to the settings stored under `key` now and writes them there; answers what
    // was written. A page that read one document writes its changes into that one, though the
    // current key may have moved since (an access that ran out), and keeps whatever another writer
    // stored there meanwhile.
    static SettingsVO update(const QString& key, const std::function<SettingsVO(const SettingsVO&)>& change);
};
