#pragma once

#include "core/totp/totp_store.h"
#include "core/vault/vault_document.h"
#include "core/vault/vault_entry.h"

#include <QString>

// What a change of the vault tab does to the authenticator links of the entries it changes: a
// link follows an entry that was renamed or moved, and an account whose entry was deleted is
// unlinked. Both sides are changed in memory, the accounts in `change` and the links in `vault`,
// and stored with the entry change in one transaction, so an entry and its account never stand
// stored apart.
namespace VaultLinkFollowUp {

// Nothing for an entry without a title, which no link can name.
void entryRenamedOrMoved(TotpStore::LinkedChange& change, VaultDocument& vault, const VaultEntryRef& from,
                         const VaultEntryRef& to);
// Unlinks the account the entry's `totpId` names, or else the first account that names the entry by
// its category and title.
void entryDeleted(TotpStore::LinkedChange& change, VaultDocument& vault, const QString& category,
                  const VaultEntry& entry);

} // namespace VaultLinkFollowUp
