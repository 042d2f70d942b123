// The operations of TotpStore that reach into the vault document (deleting an account, which
// clears its link, the code of an entry, the links themselves) and the hooks through which a merge
// brings accounts from another device. They live beside the other operations that span the vault
// and the authenticator, so that core/totp builds without the vault.

#include "core/crypto/encryption_service.h"
#include "core/text/timestamp_text.h"
#include "core/totp/totp_document.h"
#include "core/totp/totp_store.h"
#include "core/vault/vault_document.h"
#include "core/vault/vault_repository.h"

#include <QDebug>
#include <QHash>
#include <QSet>

namespace {

using Json = nlohmann::ordered_json;

// Applies `edit` to the FIRST entry of the category with that title and stores the vault. A vault
// that is absent or cannot be read, or a missing category or entry, leaves the store untouched.
template <typename Edit> void editLinkedEntry(const QString& category, const QString& title, Edit&& edit)
{
    VaultRepository& repository = VaultRepository::instance();
    repository.write(repository.revision(), [&](VaultDocument& vault) {
        VaultCategory* found = vault.category(category);
        if (!found)
            return false;
        const qsizetype index = found->indexOfTitle(title);
        if (index < 0)
            return false;
        edit(found->entries[index]);
        return true;
    });
}

QString secretTextOf(const Json& object)
{
    const auto found = object.find("encryptedSecret");
    if (found == object.end() || found->is_null())
        return QString();
    if (found->is_string())
        return QString::fromStdString(found->get_ref<const std::string&>());
    return QString::fromStdString(found->dump());
}

} // namespace

void TotpStore::writeVaultLink(const QString& id, const QString& category, const QString& title)
{
    editLinkedEntry(category, title, [&](VaultEntry& entry) {
        entry.setValue(VaultEntry::kTotpId, id);
        entry.removeInlineTotpFields();
    });
}

void TotpStore::clearVaultLink(const QString& category, const QString& title)
{
    editLinkedEntry(category, title, [](VaultEntry& entry) {
        entry.remove(VaultEntry::kTotpId);
        entry.removeInlineTotpFields();
    });
}

void TotpStore::remove(const QString& id)
{
    TotpDocument document = loadForWriting();
    const qsizetype index = indexOfId(document.items(), id);
    std::optional<TotpItem> removed;
    if (index >= 0)
        removed = document.items().at(index);
    document.items().removeIf([&](const TotpItem& item) { return item.id == id; });
    document.save();
    if (removed && removed->isLinked())
        clearVaultLink(*removed->linkedCategory, *removed->linkedTitle);
}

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

    TotpItem& item = items[index];
    if (item.isLinked() && !item.isLinkedTo(category, title))
        clearVaultLink(*item.linkedCategory, *item.linkedTitle);
    for (qsizetype other = 0; other < items.size(); ++other) {
        if (other != index && items.at(other).isLinkedTo(category, title))
            items[other].clearLink();
    }
    item.setLink(category, title);
    item.updatedTime = TimestampText::now();

    document.save();
    writeVaultLink(id, category, title);
}

void TotpStore::unlink(const QString& id)
{
    TotpDocument document = loadForWriting();
    const qsizetype index = indexOfId(document.items(), id);
    if (index < 0)
        return;

    TotpItem& item = document.items()[index];
    const TotpItem before = item;
    item.clearLink();
    item.updatedTime = TimestampText::now();
    document.save();
    if (before.isLinked())
        clearVaultLink(*before.linkedCategory, *before.linkedTitle);
}

void TotpStore::updateVaultLinkTarget(const VaultEntryRef& from, const VaultEntryRef& to)
{
    if (from == to)
        return;
    TotpDocument document = loadForWriting();
    bool changed = false;
    for (TotpItem& item : document.items()) {
        if (!item.isLinkedTo(from.category, from.title))
            continue;
        item.setLink(to.category, to.title);
        item.updatedTime = TimestampText::now();
        writeVaultLink(item.id, to.category, to.title);
        changed = true;
    }
    if (changed)
        document.save();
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
    repository.write(repository.revision(), [&](VaultDocument& vault) {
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
                                                                 const QString& importKey)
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
    document.save();
}

void TotpStore::applyLinksToVaultEntries()
{
    const QList<TotpItem> accounts = loadAll();
    VaultRepository& repository = VaultRepository::instance();
    repository.write(repository.revision(), [&](VaultDocument& vault) {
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
