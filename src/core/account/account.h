#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The record of the account logged in to the user server. Callers see one record; in storage the
// access and refresh tokens live in the secure store and the rest as a JSON document under
// `account` in the key-value store. Store failures throw PlatformError; tokens never reach a log
// line or an exception text.
struct Account
{
    QString userId;
    QString email;
    // Handed out at login; stored and written back, never used.
    std::optional<QString> freshToken{};
    QString accessToken;
    // End of the access, in milliseconds since the epoch.
    qint64 expiredAt = 0;

    // Reads the record form the user server answers with and toJson writes. Throws
    // std::invalid_argument when `userId`, `email` or `accessToken` is not a text, `expiredAt` not
    // an integer, or `freshToken` neither a text nor null nor absent.
    static Account fromJson(const nlohmann::ordered_json& json);
    // The five fields in a fixed order; an absent `freshToken` is written as null.
    nlohmann::ordered_json toJson() const;

    // True while the access token is not empty and `nowMsecs` lies strictly before `expiredAt`.
    // Nothing extends the access: past it the account counts as logged out until the next login.
    bool hasValidAccessAt(qint64 nowMsecs) const;

    // The stored record, or none when nothing is stored or the stored record cannot be read (the
    // failure is logged). A record from an older version that still holds its tokens in the clear
    // moves them to the secure store on the way.
    static std::optional<Account> load();
    static void save(const Account& account);
    // Removes the record and its tokens.
    static void clear();
    // Whether a record is stored and its access is valid by the platform clock.
    static bool isLoggedIn();

    bool operator==(const Account&) const = default;
};
