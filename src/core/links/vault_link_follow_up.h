#pragma once

#include "core/totp/totp_store.h"
#include "core/vault/vault_entry.h"

#include <QString>

// What the vault tab does to the authenticator links after it stored a change to an entry: a
// link follows an entry that was renamed or moved, and an account whose entry was deleted is
// unlinked. Each answers false when the store refused a write (logged); the link then stands as it
// was, and the tab undoes the entry change so both sides still name each other. Accounts this
// version cannot read are left alone and do not hold the entry change back.
namespace VaultLinkFollowUp {

// Nothing for an entry without a title, which no link can name.
[[nodiscard]] bool entryRenamedOrMoved(const VaultEntryRef& from, const VaultEntryRef& to);
// Unlinks the account the entry's `totpId` names, or else the account that names the entry by
// its category and title.
[[nodiscard]] bool entryDeleted(const QString& category, const VaultEntry& entry);

} // namespace VaultLinkFollowUp
