#pragma once

#include <optional>

// The size of the stored vault as a sync reports it: its categories, and the entries of the
// categories that are lists. A missing vault counts as empty.
struct VaultCounts
{
    int categories = 0;
    int entries = 0;

    // None when the stored vault is not a JSON object or the store fails.
    static std::optional<VaultCounts> ofStoredVault();
};
