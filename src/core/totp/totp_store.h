#pragma once

#include "core/totp/totp_account_draft.h"
#include "core/totp/totp_document.h"
#include "core/totp/totp_item.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// A vault entry named the way authenticator links name it: category and title.
struct VaultEntryRef
{
    QString category;
    QString title;

    friend bool operator==(const VaultEntryRef&, const VaultEntryRef&) = default;
};

// The authenticator accounts, kept whole in the accounts document `vault_totp`, and their links
// to vault entries. A link is written on both sides: the account names the entry's category and
// title, and the entry (the FIRST of its category with that title) holds the account's id in
// `totpId`. Whenever an operation here writes or removes an entry's `totpId`, it also drops the
// authenticator fields that older versions kept inline in the entry.
//
// Every operation reads the documents afresh and writes them whole.
//
// Errors: store failures (PlatformError) and cipher failures (EncryptionError) pass on to the
// caller. A stored accounts document that cannot be read shows no accounts, and every operation
// that would write it throws UnreadableDocumentError and writes nothing, so accounts this version
// cannot read are never lost to a write. A vault document that cannot be read is left alone: the
// vault side of a link operation then writes nothing. Both sides of a link are stored in one
// transaction with the vault: when the store refuses it, neither changes and PlatformError passes
// on, so a link is never stored on one side only.
//
// The operations that touch the vault document are defined in core/links/totp_store_links.cpp.
class TotpStore
{
public:
    // A change of the accounts stored with a change of the vault in one transaction; defined with
    // its operations in core/links/totp_linked_change.h.
    class LinkedChange;

    // Newest first by the `updatedTime` text. A missing, unreadable or failing store gives none.
    static QList<TotpItem> loadAll();
    // Stores the list as it is, in its order.
    static void saveAll(const QList<TotpItem>& items);
    // The first account in loadAll() order with that id; none for the empty id.
    static std::optional<TotpItem> findById(const QString& id);

    // Stores the draft first in the list as a new account (new id, time now, no link). No
    // duplicate or counter-based test is made here.
    static TotpItem addFromDraft(const TotpAccountDraft& draft);
    // An import: leaves out counter-based drafts, secrets already stored (letter case aside) and,
    // for drafts with a label, issuer and label already stored (case and outer spaces aside), also
    // among the drafts themselves. Answers the accounts added, in draft order; writes only when
    // something was added.
    static QList<TotpItem> addFromDrafts(const QList<TotpAccountDraft>& drafts);
    // Replaces the stored account with the same id, time now. No such account: nothing is written.
    static void update(const TotpItem& item);
    // update() and linkToVault() of the account to `entry`, stored as one change with the vault: an
    // edit of a linked account is stored with its link or not at all.
    static void update(const TotpItem& item, const VaultEntryRef& entry);
    // Removes every account with that id and the link of the first of them from its entry. The
    // document is rewritten even when no account had that id.
    static void remove(const QString& id);

    // The account's code now. Decryption and code failures pass on.
    static QString currentCodeForItem(const TotpItem& item);
    // The code of the account an entry's `totpId` names (the empty text when it has none), or none
    // when it names none.
    static std::optional<QString> currentCodeFromVaultFields(const QString& totpId);

    // Links the account to the entry, taking the entry from any other account that named it and
    // clearing the account's earlier entry. An unknown id does nothing. When the category or entry
    // does not exist, the account still records the link.
    static void linkToVault(const QString& category, const QString& title, const QString& id);
    // Removes the account's link on both sides; its time becomes now. An unknown id does nothing.
    static void unlink(const QString& id);
    // Moves every link of the entry `from` to `to`, for an entry that was renamed or moved. The
    // caller has already stored the vault with the entry under its new name, so nothing is
    // cleared.
    static void updateVaultLinkTarget(const VaultEntryRef& from, const VaultEntryRef& to);
    // The first account in loadAll() order linked to exactly that entry.
    static std::optional<TotpItem> findByVaultLink(const QString& category, const QString& title);
    // The same among `accounts`, taken in their order.
    static std::optional<TotpItem> findByVaultLink(const QList<TotpItem>& accounts, const QString& category,
                                                   const QString& title);
    // Removes `totpId` from every entry whose id names no stored account; writes only when some
    // entry changed. Does nothing while the accounts document cannot be read, since it could not
    // tell a stale link from a good one.
    static void removeInvalidVaultTotpLinks();

    // The accounts in loadAll() order as their stored objects: the `totp` list of a sync payload.
    static nlohmann::ordered_json exportForSync();
    // Accounts from another device's list: each must be an object with a non-empty
    // `encryptedSecret`. With an import key (the sender's vault key as base64 text) the secrets
    // are re-encrypted under this device's key; without one they must already open under it. None
    // when any element fails; nothing is logged or thrown then.
    static std::optional<QList<TotpItem>> reencryptImportedItems(const nlohmann::ordered_json& items,
                                                                 QByteArrayView importKey);
    // Adds unknown ids at the end; a known id is replaced whole when the incoming time is strictly
    // later (an incoming time that does not parse never wins, one that parses beats a stored one
    // that does not). Always writes.
    static void mergeItems(const QList<TotpItem>& incoming);
    // Writes each linked account's id into its entry, newest account first, so where accounts
    // claim the same entry the oldest one stays. Writes only when some entry changed.
    static void applyLinksToVaultEntries();

private:
    // The stored accounts newest first, for an operation that writes them. Throws
    // UnreadableDocumentError when the stored document cannot be read.
    static TotpDocument loadForWriting();
    static qsizetype indexOfId(const QList<TotpItem>& items, const QString& id);
    // By the `updatedTime` text, greatest first; equal times keep their order.
    static void sortNewestFirst(QList<TotpItem>& items);
    // Writes the accounts document whole over the text it was read from. Throws
    // UnreadableDocumentError when the stored document is found unreadable, and PlatformError when
    // the store refuses the write or holds other accounts than those read.
    static void store(TotpDocument& document);
};
