#pragma once

#include "core/totp/totp_store.h"
#include "core/vault/vault_entry.h"

#include <QString>

// What the vault tab does to the authenticator links after it stored a change to an entry: a
// link follows an entry that was renamed or moved, and an account whose entry was deleted is
// unlinked. The entry change is stored by then, so a failure here is logged and goes no further.
namespace VaultLinkFollowUp {

// Nothing for an entry without a title, which no link can name.
void entryRenamedOrMoved(const VaultEntryRef& from, const VaultEntryRef& to);
// Unlinks the account the entry's `totpId` names, or else the account that names the entry by
// its category and title.
void entryDeleted(const QString& category, const VaultEntry& entry);

} // namespace VaultLinkFollowUp
