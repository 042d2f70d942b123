#include "core/account/account.h"

#include "core/storage/stored_document.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/secure_store.h"

#include <QDebug>
#include <cstdint>
#include <limits>
#include <openssl/crypto.h>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;

const QString kRecordKey = QStringLiteral("account");
const QString kAccessTokenKey = QStringLiteral("account_access_token");
const QString kFreshTokenKey = QStringLiteral("account_fresh_token");

// Token bytes handed to or taken from the secure store are wiped before they are released.
class WipedOnExit
{
public:
    explicit WipedOnExit(QByteArray& bytes) : m_bytes(bytes) {}
    ~WipedOnExit() { OPENSSL_cleanse(m_bytes.data(), static_cast<size_t>(m_bytes.size())); }
    WipedOnExit(const WipedOnExit&) = delete;
    WipedOnExit& operator=(const WipedOnExit&) = delete;

private:
    QByteArray& m_bytes;
};

// The error texts below name fields only: a stored record holds tokens, so no value may be quoted.
void requireObject(const Json& json)
{
    if (!json.is_object())
        throw std::invalid_argument("the record is not a JSON object");
}

QString requiredText(const Json& json, const char* key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string())
        throw std::invalid_argument(std::string(key) + " is missing or not a text");
    return QString::fromStdString(found->get_ref<const std::string&>());
}

std::optional<QString> optionalText(const Json& json, const char* key)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw std::invalid_argument(std::string(key) + " is not a text");
    return QString::fromStdString(found->get_ref<const std::string&>());
}

qint64 requiredInteger(const Json& json, const char* key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_number_integer())
        throw std::invalid_argument(std::string(key) + " is missing or not an integer");
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<qint64>::max());
    if (found->is_number_unsigned() && found->get<std::uint64_t>() > kLargest)
        throw std::invalid_argument(std::string(key) + " is out of range");
    return found->get<qint64>();
}

// The key-value form: the record without its tokens.
QString storedRecordText(const Account& account)
{
    const Json record = {{"userId", account.userId.toStdString()},
                         {"email", account.email.toStdString()},
                         {"expiredAt", account.expiredAt}};
    return QString::fromStdString(record.dump());
}

// The stored record as a JSON object. Every text it refuses throws with the reason, so that a value
// stored as another type than text is the one unreadable record that comes back without one.
struct StoredRecord
{
    using Content = Json;

    static std::optional<Json> read(const QString& text)
    {
        auto record = Json::parse(text.toStdString(), nullptr, false);
        if (record.is_discarded())
            throw std::invalid_argument("the stored record is not JSON");
        requireObject(record);
        return record;
    }
};

// Records written before the tokens moved to the secure store carry them in the clear.
bool holdsTokens(const Json& record)
{
    return record.contains("accessToken") || record.contains("freshToken");
}

std::optional<QString> readToken(const QString& key)
{
    auto bytes = Platform::secureStore().read(key);
    if (!bytes)
        return std::nullopt;
    WipedOnExit wiped(*bytes);
    return QString::fromUtf8(*bytes);
}

void writeToken(const QString& key, const QString& token)
{
    QByteArray bytes = token.toUtf8();
    WipedOnExit wiped(bytes);
    Platform::secureStore().write(key, bytes);
}

void storeTokens(const Account& account)
{
    writeToken(kAccessTokenKey, account.accessToken);
    if (account.freshToken)
        writeToken(kFreshTokenKey, *account.freshToken);
    else
        Platform::secureStore().remove(kFreshTokenKey);
}

// Best effort: until both steps succeed the record keeps its tokens in the clear, so a failure
// loses nothing and the move is tried again at the next load.
void moveTokensToSecureStore(const Account& account)
{
    try {
        storeTokens(account);
        Platform::keyValueStore().setString(kRecordKey, storedRecordText(account));
    } catch (const PlatformError& error) {
        qWarning().noquote() << QStringLiteral("Error moving account tokens to the secure store: ") +
                                    QString::fromUtf8(error.what());
    }
}

} // namespace

Account Account::fromJson(const nlohmann::ordered_json& json)
{
    requireObject(json);
    return Account{
        .userId = requiredText(json, "userId"),
        .email = requiredText(json, "email"),
        .freshToken = optionalText(json, "freshToken"),
        .accessToken = requiredText(json, "accessToken"),
        .expiredAt = requiredInteger(json, "expiredAt"),
    };
}

nlohmann::ordered_json Account::toJson() const
{
    return {{"userId", userId.toStdString()},
            {"email", email.toStdString()},
            {"freshToken", freshToken ? Json(freshToken->toStdString()) : Json(nullptr)},
            {"accessToken", accessToken.toStdString()},
            {"expiredAt", expiredAt}};
}

bool Account::hasValidAccessAt(qint64 nowMsecs) const
{
    return !accessToken.isEmpty() && nowMsecs < expiredAt;
}

std::optional<Account> Account::load()
{
    try {
        const auto stored = StoredDocument<StoredRecord>::load(kRecordKey);
        if (stored.state() == DocumentState::Absent)
            return std::nullopt;
        if (stored.isUnreadable())
            throw std::invalid_argument("the stored record is not a text");
        const Json& record = stored.content();
        if (holdsTokens(record)) {
            const Account account = fromJson(record);
            moveTokensToSecureStore(account);
            return account;
        }
        QString userId = requiredText(record, "userId");
        QString email = requiredText(record, "email");
        const qint64 expiredAt = requiredInteger(record, "expiredAt");
        // A token missing from the secure store leaves an account that is not logged in.
        return Account{
            .userId = std::move(userId),
            .email = std::move(email),
            .freshToken = readToken(kFreshTokenKey),
            .accessToken = readToken(kAccessTokenKey).value_or(QString()),
            .expiredAt = expiredAt,
        };
    } catch (const std::invalid_argument& error) {
        qWarning().noquote() << QStringLiteral("Error loading account: ") + QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

void Account::save(const Account& account)
{
    storeTokens(account);
    Platform::keyValueStore().setString(kRecordKey, storedRecordText(account));
}

void Account::clear()
{
    // The record goes first: once it is gone the user is logged out, whatever happens to the tokens.
    Platform::keyValueStore().remove(kRecordKey);
    Platform::secureStore().remove(kAccessTokenKey);
    Platform::secureStore().remove(kFreshTokenKey);
}

bool Account::isLoggedIn()
{
    const auto account = load();
    return account && account->hasValidAccessAt(Platform::clock().now().toMSecsSinceEpoch());
}
