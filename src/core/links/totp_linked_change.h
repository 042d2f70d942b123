#pragma once

#include "core/totp/totp_document.h"
#include "core/totp/totp_item.h"
#include "core/totp/totp_store.h"
#include "platform/key_value_store.h"

#include <QByteArray>
#include <QList>
#include <QString>

class VaultDocument;

// A change of the accounts made along with a change of the vault and stored with it in one
// transaction (see VaultRepository::write), so a link is never stored on one side only. The
// operations here change both sides in memory: the accounts in the change, the links in the vault
// given. They live with the other code that spans the vault and the authenticator, so that
// core/totp builds without the vault.
class TotpStore::LinkedChange
{
public:
    // Starts from the stored accounts, newest first. Throws UnreadableDocumentError when they
    // cannot be read; store failures throw PlatformError.
    static LinkedChange begin();

    QList<TotpItem>& items() { return m_accounts.items(); }
    // The change touched the accounts, which are then stored with the vault.
    void markChanged() { m_changed = true; }
    // The accounts' text for the vault's transaction, none when the change left them alone. It is
    // written only while the store still holds the accounts this change began from. The text
    // is held here: the change must outlive the write.
    QList<KeyValueStore::TextWrite> writes();

    // TotpStore::updateVaultLinkTarget() within the change.
    void updateVaultLinkTarget(VaultDocument& vault, const VaultEntryRef& from, const VaultEntryRef& to);
    // TotpStore::unlink() within the change.
    void unlink(VaultDocument& vault, const QString& id);
    // TotpStore::mergeItems() within the change.
    void mergeItems(const QList<TotpItem>& incoming);
    // Writes each linked account's id of the change into its entry. Where accounts claim the same
    // entry the oldest one keeps it and the others' links are cleared in the change, so the entry
    // and the accounts name one another. Answers whether an entry changed.
    bool applyLinks(VaultDocument& vault);

private:
    LinkedChange() = default;

    TotpDocument m_accounts;
    // The revision of the accounts' key the change began from.
    quint64 m_basedOn = 0;
    QByteArray m_text;
    bool m_changed = false;
};
