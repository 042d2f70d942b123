/*
 * Keeps authenticator links in step with a vault change, working only on the in-memory accounts in
 * `change` and the links in `vault` that the caller stores afterwards.
 */
#include "core/links/vault_link_follow_up.h"

#include "core/links/totp_linked_change.h"

void VaultLinkFollowUp::entryRenamedOrMoved(TotpStore::LinkedChange& change, VaultDocument& vault,
                                            const VaultEntryRef& from, const VaultEntryRef& to)
{
    if (!from.title.isEmpty())
        change.updateVaultLinkTarget(vault, from, to);
}

void VaultLinkFollowUp::entryDeleted(TotpStore::LinkedChange& change, VaultDocument& vault, const QString& category,
                                     const VaultEntry& entry)
{
    const QString id = entry.totpId();
    if (!id.isEmpty()) {
        change.unlink(vault, id);
        return;
    }
    if (entry.title().isEmpty())
        return;
    // Without a stored id the account is looked up by the link naming the entry's category and
    // title; the title check above skips that lookup for an untitled entry.
    if (const std::optional<TotpItem> linked = TotpStore::findByVaultLink(change.items(), category, entry.title()))
        change.unlink(vault, linked->id);
}
