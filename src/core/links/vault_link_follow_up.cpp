#include "core/links/vault_link_follow_up.h"

#include <algorithm>

void VaultLinkFollowUp::entryRenamedOrMoved(TotpStore::LinkedChange& change, VaultDocument& vault,
                                            const VaultEntryRef& from, const VaultEntryRef& to)
{
    if (!from.title.isEmpty())
        TotpStore::updateVaultLinkTarget(change, vault, from, to);
}

void VaultLinkFollowUp::entryDeleted(TotpStore::LinkedChange& change, VaultDocument& vault, const QString& category,
                                     const VaultEntry& entry)
{
    const QString id = entry.totpId();
    if (!id.isEmpty()) {
        TotpStore::unlink(change, vault, id);
        return;
    }
    if (entry.title().isEmpty())
        return;
    const QList<TotpItem>& accounts = change.items();
    const auto linked = std::find_if(accounts.cbegin(), accounts.cend(), [&](const TotpItem& account) {
        return account.isLinkedTo(category, entry.title());
    });
    if (linked != accounts.cend())
        TotpStore::unlink(change, vault, QString(linked->id));
}
