#pragma once

#include "core/profile/usage_card_vo.h"

// The vault's usage figures for the profile tab.
class ProfileService
{
public:
    // Reads `vault_categories` once. Never fails: a missing or damaged document, or one that cannot
    // be read, gives zero passwords, zero categories, no last activity and 0.0 KB.
    static UsageCardVO loadUsageFromPrefs();
    // The same figures for a document's text.
    static UsageCardVO usageOf(const QString& vaultText);
};
