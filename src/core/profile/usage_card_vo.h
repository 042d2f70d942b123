#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The vault's usage figures on the profile tab.
struct UsageCardVO
{
    int totalPasswords = 0;
    int totalCategories = 0;
    // The newest entry change, ISO-8601 in the form of the entries' `updatedTime`.
    std::optional<QString> lastActivityDate{};
    // The stored vault document's size in KB (bytes / 1024).
    double storageUsed = 0.0;

    // `totalPasswords`, `totalCategories`, `lastActivityDate` when present, `storageUsed`.
    nlohmann::ordered_json toJson() const;
    // Counts accept any number (truncated), storage any number; absent or null gives zero.
    // Throws std::invalid_argument for a value of another type.
    static UsageCardVO fromJson(const nlohmann::ordered_json& json);

    bool operator==(const UsageCardVO&) const = default;
};

// The account's figures on the profile tab.
struct AccountCardVO
{
    QString email;
    std::optional<QString> createDate{};

    nlohmann::ordered_json toJson() const;
    static AccountCardVO fromJson(const nlohmann::ordered_json& json);

    bool operator==(const AccountCardVO&) const = default;
};
