// The operations of TotpStore that reach into the vault document (deleting an account, which
// clears its link, the code of an entry, the links themselves) and the hooks through which a merge
// brings accounts from another device. They live beside the other operations that span the vault
// and the authenticator, so that core/totp builds without the vault.

#include "core/crypto/encryption_service.h"
#include "core/links/totp_linked_change.h"
#include "core/storage/unreadable_document_error.h"
#include "core/text/json_string.h"
#include "core/text/timestamp_text.h"
#include "core/totp/totp_document.h"
#include "core/totp/totp_store.h"
#include "core/vault/vault_document.h"
#include "core/vault/vault_repository.h"
#include "platform/platform.h"
#include "platform/platform_error.h"

#include <QDebug>
#include <QHash>
#include <QSet>

namespace {

using Json = nlohmann::ordered_json;

// Stores a change of the vault, with the texts of `alongside` in the same transaction. A vault that
// is absent or cannot be read, or that lacks the category or entry, is left alone, and the texts
// are stored without it; a change the store refuses throws PlatformError, and nothing is written.
void writeVault(const VaultRepository::Edit& edit, const VaultRepository::Alongside& alongside = {})
{
    VaultRepository& repository = VaultRepository::instance();
    switch (repository.write(repository.revision(), edit, alongside)) {
    case VaultRepository::WriteResult::WriteFailed:
        throw PlatformError("The store refused the change; the link was not changed");
    case VaultRepository::WriteResult::Stale:
        throw PlatformError("The vault or the accounts changed meanwhile; the link was not changed");
    default:
        return;
    }
}

// The vault side of writing or clearing links: sets or removes `totpId` of the FIRST entry of each
// named category with that title. Answers whether any entry changed.
struct LinkEdits
{
    struct Edit
    {
        QString category;
        QString title;
        QString id;
        // Removes the entry's link instead, and only where it names `id`: two accounts may claim
        // one entry (a merge of another device's accounts once left them so), and the entry's link
        // then belongs to the one it names.
        bool clears = false;
    };
    QList<Edit> edits;

    bool operator()(VaultDocument& vault) const
    {
        bool changed = false;
        for (const Edit& edit : edits) {
            VaultCategory* found = vault.category(edit.category);
            if (!found)
                continue;
            const qsizetype index = found->indexOfTitle(edit.title);
            if (index < 0 || (edit.clears && found->entries.at(index).totpId() != edit.id))
                continue;
            VaultEntry& entry = found->entries[index];
            if (edit.clears)
                entry.remove(VaultEntry::kTotpId);
            else
                entry.setValue(VaultEntry::kTotpId, edit.id);
            entry.removeInlineTotpFields();
            changed = true;
        }
        return changed;
    }
};

// Stores the accounts and the vault side of their links in one transaction, so the two documents
// never disagree about a link; a refusal passes on as PlatformError.
void storeLinkChange(TotpStore::LinkedChange& change, const LinkEdits& vaultSide)
{
    change.markChanged();
    writeVault(vaultSide, [&change] { return change.writes(); });
}

// Clears the account's link, its time now; answers the vault side.
LinkEdits unlinkAt(TotpItem& item)
{
    LinkEdits vaultSide;
    if (item.isLinked())
        vaultSide.edits.append({*item.linkedCategory, *item.linkedTitle, item.id, true});
    item.clearLink();
    item.updatedTime = TimestampText::now();
    return vaultSide;
}

// Links the account at `index` to the entry, taking the entry from any other account that named
// it, its time now; answers the vault side, which also clears the account's earlier entry.
LinkEdits linkAt(QList<TotpItem>& items, qsizetype index, const VaultEntryRef& entry)
{
    LinkEdits vaultSide;
    TotpItem& item = items[index];
    if (item.isLinked() && !item.isLinkedTo(entry.category, entry.title))
        vaultSide.edits.append({*item.linkedCategory, *item.linkedTitle, item.id, true});
    for (qsizetype other = 0; other < items.size(); ++other) {
        if (other != index && items.at(other).isLinkedTo(entry.category, entry.title))
            items[other].clearLink();
    }
    item.setLink(entry.category, entry.title);
    item.updatedTime = TimestampText::now();
    vaultSide.edits.append({entry.category, entry.title, item.id});
    return vaultSide;
}

// The accounts whose link yields to an older claim on the same entry, from a list newest first: one
// account stays linked to each entry, as linking an account to an entry takes it from another, and
// every device that merges the same accounts keeps the same claim.
QSet<QString> yieldingClaims(const QList<TotpItem>& newestFirst)
{
    QSet<QString> yielding;
    QSet<std::pair<QString, QString>> claimed;
    for (auto item = newestFirst.crbegin(); item != newestFirst.crend(); ++item) {
        if (!item->isLinked())
            continue;
        const std::pair<QString, QString> entry{*item->linkedCategory, *item->linkedTitle};
        if (claimed.contains(entry))
            yielding.insert(item->id);
        else
            claimed.insert(entry);
    }
    return yielding;
}

// Writes each linked account's id into its entry, in the order given, so where accounts claim the
// same entry the last one stays; answers whether an entry changed.
bool writeLinks(const QList<TotpItem>& accounts, VaultDocument& vault)
{
    bool changed = false;
    for (const TotpItem& item : accounts) {
        if (!item.isLinked())
            continue;
        VaultCategory* category = vault.category(*item.linkedCategory);
        if (!category)
            continue;
        const qsizetype index = category->indexOfTitle(*item.linkedTitle);
        if (index < 0 || category->entries.at(index).totpId() == item.id)
            continue;
        VaultEntry& entry = category->entries[index];
        entry.setValue(VaultEntry::kTotpId, item.id);
        entry.removeInlineTotpFields();
        changed = true;
    }
    return changed;
}

// Moves every link of the entry `from` to `to`; answers the vault side, none when no account
// named `from`.
LinkEdits retarget(QList<TotpItem>& items, const VaultEntryRef& from, const VaultEntryRef& to)
{
    LinkEdits vaultSide;
    for (TotpItem& item : items) {
        if (!item.isLinkedTo(from.category, from.title))
            continue;
        item.setLink(to.category, to.title);
        item.updatedTime = TimestampText::now();
        vaultSide.edits.append({to.category, to.title, item.id});
    }
    return vaultSide;
}

// Adds unknown ids at the end and replaces known ones whose incoming time is strictly later.
void mergeInto(QList<TotpItem>& items, const QList<TotpItem>& incoming)
{
    QHash<QString, qsizetype> indexById;
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        indexById.insert(items.at(i).id, i);

    for (const TotpItem& item : incoming) {
        const auto known = indexById.constFind(item.id);
        if (known == indexById.cend()) {
            indexById.insert(item.id, items.size());
            items.append(item);
            continue;
        }
        const std::optional<qint64> incomingTime = TimestampText::toMicroseconds(item.updatedTime);
        const std::optional<qint64> storedTime = TimestampText::toMicroseconds(items.at(*known).updatedTime);
        if (!incomingTime || (storedTime && *incomingTime <= *storedTime))
            continue;
        items[*known] = item;
    }
}

QString secretTextOf(const Json& object)
{
    const auto found = object.find("encryptedSecret");
    if (found == object.end() || found->is_null())
        return QString();
    if (found->is_string())
        return JsonString::textOf(found->get_ref<const std::string&>());
    return QString::fromStdString(found->dump());
}

} // namespace

TotpStore::LinkedChange TotpStore::LinkedChange::begin()
{
    LinkedChange change;
    change.m_accounts = TotpDocument::load();
    if (change.m_accounts.isUnreadable())
        throw UnreadableDocumentError("The stored authenticator accounts cannot be read; nothing was written");
    change.m_basedOn = change.m_accounts.storedRevision();
    sortNewestFirst(change.m_accounts.items());
    return change;
}

QList<KeyValueStore::TextWrite> TotpStore::LinkedChange::writes()
{
    if (!m_changed)
        return {};
    m_text = TotpDocument::toText(m_accounts.items()).toUtf8();
    return {{TotpDocument::kStorageKey, m_text, m_basedOn}};
}

void TotpStore::linkToVault(const QString& category, const QString& title, const QString& id)
{
    LinkedChange change = LinkedChange::begin();
    const qsizetype index = indexOfId(change.items(), id);
    if (index < 0)
        return;
    storeLinkChange(change, linkAt(change.items(), index, {category, title}));
}

void TotpStore::update(const TotpItem& item, const VaultEntryRef& entry)
{
    LinkedChange change = LinkedChange::begin();
    const qsizetype index = indexOfId(change.items(), item.id);
    if (index < 0)
        return;
    change.items()[index] = item;
    storeLinkChange(change, linkAt(change.items(), index, entry));
}

void TotpStore::unlink(const QString& id)
{
    LinkedChange change = LinkedChange::begin();
    const qsizetype index = indexOfId(change.items(), id);
    if (index < 0)
        return;
    storeLinkChange(change, unlinkAt(change.items()[index]));
}

void TotpStore::LinkedChange::unlink(VaultDocument& vault, const QString& id)
{
    const qsizetype index = indexOfId(items(), id);
    if (index < 0)
        return;
    unlinkAt(items()[index])(vault);
    markChanged();
}

void TotpStore::remove(const QString& id)
{
    LinkedChange change = LinkedChange::begin();
    const qsizetype index = indexOfId(change.items(), id);
    LinkEdits vaultSide;
    if (index >= 0 && change.items().at(index).isLinked()) {
        const TotpItem& removed = change.items().at(index);
        vaultSide.edits.append({*removed.linkedCategory, *removed.linkedTitle, id, true});
    }
    change.items().removeIf([&](const TotpItem& item) { return item.id == id; });
    storeLinkChange(change, vaultSide);
}

void TotpStore::updateVaultLinkTarget(const VaultEntryRef& from, const VaultEntryRef& to)
{
    if (from == to)
        return;
    LinkedChange change = LinkedChange::begin();
    const LinkEdits vaultSide = retarget(change.items(), from, to);
    if (!vaultSide.edits.isEmpty())
        storeLinkChange(change, vaultSide);
}

void TotpStore::LinkedChange::updateVaultLinkTarget(VaultDocument& vault, const VaultEntryRef& from,
                                                    const VaultEntryRef& to)
{
    if (from == to)
        return;
    const LinkEdits vaultSide = retarget(items(), from, to);
    if (vaultSide.edits.isEmpty())
        return;
    vaultSide(vault);
    markChanged();
}

std::optional<TotpItem> TotpStore::findByVaultLink(const QString& category, const QString& title)
{
    return findByVaultLink(loadAll(), category, title);
}

std::optional<TotpItem> TotpStore::findByVaultLink(const QList<TotpItem>& accounts, const QString& category,
                                                   const QString& title)
{
    for (const TotpItem& item : accounts) {
        if (item.isLinkedTo(category, title))
            return item;
    }
    return std::nullopt;
}

void TotpStore::removeInvalidVaultTotpLinks()
{
    VaultRepository& repository = VaultRepository::instance();
    if (repository.document().categories().isEmpty())
        return;
    const TotpDocument accounts = TotpDocument::load();
    if (accounts.isUnreadable()) {
        qWarning().noquote() << QStringLiteral(
            "TotpStore.removeInvalidVaultTotpLinks skipped: the stored authenticator accounts cannot be read");
        return;
    }

    QSet<QString> ids;
    for (const TotpItem& item : accounts.items())
        ids.insert(item.id);
    writeVault([&](VaultDocument& vault) {
        bool changed = false;
        for (VaultCategory& category : vault.categories()) {
            for (qsizetype e = 0; e < category.entries.size(); ++e) {
                // Looked at where it is held: every entry is looked at each time the vault tab is
                // selected, and few have a link.
                const QAnyStringView id = std::as_const(category.entries).at(e).view(VaultEntry::kTotpId);
                if (id.isEmpty() || ids.contains(id.toString()))
                    continue;
                VaultEntry& entry = category.entries[e];
                entry.remove(VaultEntry::kTotpId);
                entry.removeInlineTotpFields();
                changed = true;
            }
        }
        return changed;
    });
}

nlohmann::ordered_json TotpStore::exportForSync()
{
    Json list = Json::array();
    for (const TotpItem& item : loadAll())
        list.push_back(item.toMap());
    return list;
}

std::optional<QList<TotpItem>> TotpStore::reencryptImportedItems(const nlohmann::ordered_json& items,
                                                                 QByteArrayView importKey)
{
    if (!items.is_array())
        return std::nullopt;
    QList<TotpItem> result;
    try {
        std::optional<VaultKey> senderKey;
        if (!importKey.isEmpty() && !items.empty())
            senderKey.emplace(EncryptionService::keyFromString(importKey));
        for (const Json& element : items) {
            if (!element.is_object())
                return std::nullopt;
            const QString secret = secretTextOf(element);
            if (secret.isEmpty())
                return std::nullopt;
            Json object = element;
            object["encryptedSecret"] = EncryptionService::reencryptForThisDevice(secret, senderKey).toStdString();
            result.append(TotpItem::fromMap(object));
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return result;
}

void TotpStore::mergeItems(const QList<TotpItem>& incoming)
{
    TotpDocument document = loadForWriting();
    mergeInto(document.items(), incoming);
    store(document);
}

void TotpStore::LinkedChange::mergeItems(const QList<TotpItem>& incoming)
{
    mergeInto(items(), incoming);
    markChanged();
}

void TotpStore::applyLinksToVaultEntries()
{
    const QList<TotpItem> accounts = loadAll();
    writeVault([&](VaultDocument& vault) { return writeLinks(accounts, vault); });
}

bool TotpStore::LinkedChange::applyLinks(VaultDocument& vault)
{
    QList<TotpItem> accounts = m_accounts.items();
    sortNewestFirst(accounts);
    // The yielding links are cleared in the change, so they are stored with the vault they leave.
    const QSet<QString> yielding = yieldingClaims(accounts);
    for (QList<TotpItem>* list : {&accounts, &items()}) {
        for (TotpItem& item : *list) {
            if (yielding.contains(item.id))
                item.clearLink();
        }
    }
    if (!yielding.isEmpty())
        markChanged();
    return writeLinks(accounts, vault);
}
