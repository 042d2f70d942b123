// The operations of TotpStore that reach into the vault document (deleting an account, which
// clears its link, the code of an entry, the links themselves) and the hooks through which a merge
// brings accounts from another device. They live beside the other operations that span the vault
// and the authenticator, so that core/totp builds without the vault.

#include "core/crypto/encryption_service.h"
#include "core/storage/stored_value_snapshot.h"
#include "core/text/json_string.h"
#include "core/text/timestamp_text.h"
#include "core/totp/totp_document.h"
#include "core/totp/totp_store.h"
#include "core/vault/vault_document.h"
#include "core/vault/vault_repository.h"
#include "platform/platform_error.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <functional>

namespace {

using Json = nlohmann::ordered_json;

// Stores the vault side of a link operation. A vault that is absent or cannot be read, or that
// lacks the category or entry, is left alone; a vault the store refuses throws PlatformError.
void writeVault(const VaultRepository::Edit& edit)
{
    VaultRepository& repository = VaultRepository::instance();
    if (repository.write(repository.revision(), edit) == VaultRepository::WriteResult::WriteFailed)
        throw PlatformError("The store refused the vault; the link was not changed");
}

// The vault side of writing or clearing links: sets or removes `totpId` of the FIRST entry of each
// named category with that title. Answers whether any entry changed.
struct LinkEdits
{
    struct Edit
    {
        QString category;
        QString title;
        // None clears the link.
        std::optional<QString> id;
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
            if (index < 0)
                continue;
            VaultEntry& entry = found->entries[index];
            if (edit.id)
                entry.setValue(VaultEntry::kTotpId, *edit.id);
            else
                entry.remove(VaultEntry::kTotpId);
            entry.removeInlineTotpFields();
            changed = true;
        }
        return changed;
    }
};

// Stores the accounts and then the vault side of their links. When the store refuses the vault,
// the accounts text goes back to what it was, so the two documents never disagree about a link,
// and the PlatformError passes on.
void storeLinkChange(const std::function<void()>& storeAccounts, const LinkEdits& vaultSide)
{
    const StoredValueSnapshot before(TotpDocument::kStorageKey);
    storeAccounts();
    if (vaultSide.edits.isEmpty())
        return;
    try {
        writeVault(vaultSide);
    } catch (const PlatformError&) {
        before.restore();
        throw;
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

std::optional<QString> TotpStore::currentCodeFromVaultFields(const VaultEntry& entry)
{
    const std::optional<TotpItem> item = findById(entry.totpId());
    if (!item)
        return std::nullopt;
    return currentCodeForItem(*item);
}

void TotpStore::linkToVault(const QString& category, const QString& title, const QString& id)
{
    TotpDocument document = loadForWriting();
    QList<TotpItem>& items = document.items();
    const qsizetype index = indexOfId(items, id);
    if (index < 0)
        return;

    LinkEdits vaultSide;
    TotpItem& item = items[index];
    if (item.isLinked() && !item.isLinkedTo(category, title))
        vaultSide.edits.append({*item.linkedCategory, *item.linkedTitle, std::nullopt});
    for (qsizetype other = 0; other < items.size(); ++other) {
        if (other != index && items.at(other).isLinkedTo(category, title))
            items[other].clearLink();
    }
    item.setLink(category, title);
    item.updatedTime = TimestampText::now();
    vaultSide.edits.append({category, title, id});
    storeLinkChange([&] { store(document); }, vaultSide);
}

void TotpStore::unlink(const QString& id)
{
    TotpDocument document = loadForWriting();
    const qsizetype index = indexOfId(document.items(), id);
    if (index < 0)
        return;

    TotpItem& item = document.items()[index];
    LinkEdits vaultSide;
    if (item.isLinked())
        vaultSide.edits.append({*item.linkedCategory, *item.linkedTitle, std::nullopt});
    item.clearLink();
    item.updatedTime = TimestampText::now();
    storeLinkChange([&] { store(document); }, vaultSide);
}

void TotpStore::remove(const QString& id)
{
    TotpDocument document = loadForWriting();
    const qsizetype index = indexOfId(document.items(), id);
    LinkEdits vaultSide;
    if (index >= 0 && document.items().at(index).isLinked()) {
        const TotpItem& removed = document.items().at(index);
        vaultSide.edits.append({*removed.linkedCategory, *removed.linkedTitle, std::nullopt});
    }
    document.items().removeIf([&](const TotpItem& item) { return item.id == id; });
    storeLinkChange([&] { store(document); }, vaultSide);
}

void TotpStore::updateVaultLinkTarget(const VaultEntryRef& from, const VaultEntryRef& to)
{
    if (from == to)
        return;
    TotpDocument document = loadForWriting();
    LinkEdits vaultSide;
    for (TotpItem& item : document.items()) {
        if (!item.isLinkedTo(from.category, from.title))
            continue;
        item.setLink(to.category, to.title);
        item.updatedTime = TimestampText::now();
        vaultSide.edits.append({to.category, to.title, item.id});
    }
    if (!vaultSide.edits.isEmpty())
        storeLinkChange([&] { store(document); }, vaultSide);
}

std::optional<TotpItem> TotpStore::findByVaultLink(const QString& category, const QString& title)
{
    for (const TotpItem& item : loadAll()) {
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
                const QString id = std::as_const(category.entries).at(e).totpId();
                if (id.isEmpty() || ids.contains(id))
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
    QList<TotpItem>& items = document.items();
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
    store(document);
}

void TotpStore::applyLinksToVaultEntries()
{
    const QList<TotpItem> accounts = loadAll();
    writeVault([&](VaultDocument& vault) {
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
    });
}
