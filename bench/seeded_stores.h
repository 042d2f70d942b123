#pragma once

// Large stores for the benchmarks of the tabs and the start: a vault of 10,000 entries in 200
// categories (or as many categories of 50 as asked) with real cipher texts, and any number of authenticator accounts.
// Both need the vault key installed first.
#include "core/crypto/encryption_service.h"
#include "core/totp/totp_account_draft.h"
#include "core/totp/totp_store.h"

#include <QString>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace SeededStores {

constexpr int kCategories = 200;
constexpr int kEntriesPerCategory = 50;

// The seeded vault's category names, entry titles and descriptions, by position.
inline const char* seededWord(int index)
{
    static const char* const words[] = {"mail",  "bank",   "shop", "cloud", "forum", "game",  "travel", "work",
                                        "photo", "social", "news", "music", "video", "store", "school", "health"};
    return words[index % 16];
}

inline std::string categoryName(int category)
{
    return std::string(seededWord(category)) + " " + std::to_string(category);
}

inline std::string entryTitle(int category, int entry)
{
    return std::string(seededWord(category + entry)) + " account " + std::to_string(entry);
}

inline std::string entryDescription(int category, int entry)
{
    return std::string("login for ") + seededWord(category * 7 + entry);
}

// The text of the vault document; `variant` changes one title so that each run reads the
// document anew rather than the repository's copy.
inline QString largeVault(int variant = 0, int categories = kCategories)
{
    static std::map<int, nlohmann::ordered_json> bases;
    nlohmann::ordered_json& base = bases[categories];
    if (base.is_null()) {
        const QString password = EncryptionService::encryptPassword(QStringLiteral("S3cret-passw0rd!"));
        base = nlohmann::ordered_json::object();
        for (int c = 0; c < categories; ++c) {
            nlohmann::ordered_json entries = nlohmann::ordered_json::array();
            for (int e = 0; e < kEntriesPerCategory; ++e) {
                entries.push_back({{"title", entryTitle(c, e)},
                                   {"password", password.toStdString()},
                                   {"description", entryDescription(c, e)},
                                   {"updatedTime", "2026-01-01T10:00:00.000"}});
            }
            base[categoryName(c)] = entries;
        }
    }
    nlohmann::ordered_json vault = base;
    vault.begin().value()[0]["title"] = "first " + std::to_string(variant);
    return QString::fromStdString(vault.dump());
}

// Stores `count` accounts "Service 0" to "Service count-1", each with a secret of its own (the
// store refuses a secret it already holds).
inline void addAccounts(int count)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QList<TotpAccountDraft> drafts;
    for (int index = 0; index < count; ++index) {
        TotpAccountDraft draft;
        draft.issuer = QStringLiteral("Service %1").arg(index);
        draft.label = QStringLiteral("user%1@example.com").arg(index);
        QString secret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3T");
        for (int digit = 0, rest = index; digit < 4; ++digit, rest /= 32)
            secret += QLatin1Char(alphabet[rest % 32]);
        draft.secret = secret;
        drafts.append(draft);
    }
    if (TotpStore::addFromDrafts(drafts).size() != count)
        qFatal("the accounts could not be stored");
}

} // namespace SeededStores
