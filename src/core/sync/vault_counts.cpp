/*
 * Counts the stored vault: the key-value store's text, parsed without exceptions, gives one
 * category per top-level member and one entry per element of each array member.
 */
#include "core/sync/vault_counts.h"

#include "core/logging/log_categories.h"
#include "core/vault/vault_document.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"

#include <nlohmann/json.hpp>

std::optional<VaultCounts> VaultCounts::ofStoredVault()
{
    try {
        const QString text =
            Platform::keyValueStore().string(VaultDocument::kStorageKey).value_or(QStringLiteral("{}"));
        // With exceptions off, text that is not JSON parses to a discarded value, which fails the
        // object check below.
        const auto json = nlohmann::json::parse(text.toStdString(), nullptr, false);
        if (!json.is_object())
            return std::nullopt;
        VaultCounts counts;
        counts.categories = static_cast<int>(json.size());
        for (const auto& category : json)
            counts.entries += category.is_array() ? static_cast<int>(category.size()) : 0;
        return counts;
    } catch (const std::exception& error) {
        qCDebug(lcSync) << "VaultCounts::ofStoredVault error:" << error.what();
        return std::nullopt;
    }
}
