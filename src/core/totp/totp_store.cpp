/*
 * Keeps the authenticator accounts in their document. Each writing operation loads it through
 * loadForWriting, which refuses an unreadable document and sorts the accounts newest first. The
 * operation then edits the item list and hands the document to store, which calls save and turns a
 * refusal into UnreadableDocumentError or PlatformError. Reads go through loadAll, which logs any
 * exception and answers an empty list. Secrets are stored encrypted. An import finds duplicates by
 * hashes of the secrets and by lower-cased, trimmed issuer|label keys. A code is made by
 * decrypting the secret and passing it to TotpService.
 */
#include "core/totp/totp_store.h"

#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/storage/unreadable_document_error.h"
#include "core/text/text_trim.h"
#include "core/text/timestamp_text.h"
#include "core/totp/totp_service.h"
#include "platform/platform_error.h"

#include <QDebug>
#include <QLatin1StringView>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <numeric>
#include <string>

namespace {

QString nameKey(const QString& issuer, const QString& label)
{
    // Outer spaces and letter case do not count: issuer " Mail " and label "User@X" give
    // "mail|user@x".
    return TextTrim::trimmed(issuer).toString().toLower() + u'|' + TextTrim::trimmed(label).toString().toLower();
}

TotpItem newItem(const TotpAccountDraft& draft, const QString& encryptedSecret)
{
    TotpItem item;
    item.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    item.label = draft.label;
    item.issuer = draft.issuer;
    item.encryptedSecret = encryptedSecret;
    item.algorithm = draft.algorithm;
    item.digits = draft.digits;
    item.period = draft.period;
    item.updatedTime = TimestampText::now();
    return item;
}

QString fingerprintOf(const QString& secret)
{
    // This is the same hash that knownSecrets takes of decrypted secrets, so a draft's fingerprint
    // compares directly with the stored ones.
    const SecretBuffer bytes = SecureBytes::fromUtf8(secret);
    return SecureBytes::hashBase64(bytes.view());
}

// The secret fingerprints of the stored accounts; an account whose secret does not open simply
// adds none.
QSet<QString> knownSecrets(const QList<TotpItem>& items)
{
    QSet<QString> fingerprints;
    for (const TotpItem& item : items) {
        try {
            const SecretBuffer secret = EncryptionService::decryptPassword(item.encryptedSecret);
            fingerprints.insert(SecureBytes::hashBase64(secret.view()));
        } catch (const std::exception&) {
            continue;
        }
    }
    return fingerprints;
}

} // namespace

// Sorts positions and then moves each account once into its place, rather than swapping whole
// accounts around during the sort. Accounts are stored newest first, so a list read as stored is
// left as it is, still shared with the document it was read from.
void TotpStore::sortNewestFirst(QList<TotpItem>& items)
{
    if (std::is_sorted(items.cbegin(), items.cend(), [](const TotpItem& left, const TotpItem& right) {
            return left.updatedTime > right.updatedTime;
        }))
        return;
    // The result is a permutation of positions. For example, times "2", "3", "1" sort to order [1,
    // 0, 2].
    QList<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&items](qsizetype left, qsizetype right) {
        return items.at(left).updatedTime > items.at(right).updatedTime;
    });
    QList<TotpItem> sorted;
    sorted.reserve(items.size());
    for (const qsizetype index : order)
        sorted.append(std::move(items[index]));
    items = std::move(sorted);
}

TotpDocument TotpStore::loadForWriting()
{
    TotpDocument document = TotpDocument::load();
    if (document.isUnreadable())
        throw UnreadableDocumentError("The stored authenticator accounts cannot be read; nothing was written");
    // Writers prepend new accounts, so the list must already be newest first for the stored order
    // to stay newest first.
    sortNewestFirst(document.items());
    return document;
}

void TotpStore::store(TotpDocument& document)
{
    if (document.save())
        return;
    // save has failed at this point, so an unreadable document is told apart from one that another
    // writer changed since it was loaded.
    if (document.isUnreadable())
        throw UnreadableDocumentError("The stored authenticator accounts cannot be read; nothing was written");
    throw PlatformError("The stored authenticator accounts changed meanwhile; nothing was written");
}

qsizetype TotpStore::indexOfId(const QList<TotpItem>& items, const QString& id)
{
    const auto found = std::find_if(items.cbegin(), items.cend(), [&](const TotpItem& item) { return item.id == id; });
    // -1 means no account has that id, and callers test for it with index < 0.
    return found == items.cend() ? -1 : found - items.cbegin();
}

QList<TotpItem> TotpStore::loadAll()
{
    try {
        // load or items may throw. The catch below turns any failure into an empty list after a
        // warning.
        QList<TotpItem> items = TotpDocument::load().items();
        sortNewestFirst(items);
        return items;
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Error loading authenticator accounts: ") +
                                    QString::fromUtf8(error.what());
        return {};
    }
}

void TotpStore::saveAll(const QList<TotpItem>& items)
{
    // The stored items are replaced whole, but loading first still refuses to overwrite a document
    // that cannot be read.
    TotpDocument document = loadForWriting();
    document.items() = items;
    store(document);
}

std::optional<TotpItem> TotpStore::findById(const QString& id)
{
    // An empty id never matches, so no document is loaded for it.
    if (id.isEmpty())
        return std::nullopt;
    const QList<TotpItem> items = loadAll();
    const qsizetype index = indexOfId(items, id);
    if (index < 0)
        return std::nullopt;
    return items.at(index);
}

TotpItem TotpStore::addFromDraft(const TotpAccountDraft& draft)
{
    TotpDocument document = loadForWriting();
    const TotpItem item = newItem(draft, EncryptionService::encryptPassword(draft.secret));
    document.items().prepend(item);
    store(document);
    return item;
}

QList<TotpItem> TotpStore::addFromDrafts(const QList<TotpAccountDraft>& drafts)
{
    TotpDocument document = loadForWriting();
    QSet<QString> secrets = knownSecrets(document.items());
    QSet<QString> names;
    for (const TotpItem& item : document.items())
        names.insert(nameKey(item.issuer, item.label));

    QList<TotpItem> added;
    for (const TotpAccountDraft& draft : drafts) {
        if (draft.isHotp)
            continue;
        // Letter case does not count: "abcd" and "ABCD" give the same fingerprint. The upper-cased
        // form is also what gets encrypted and stored.
        const QString secret = draft.secret.toUpper();
        const QString fingerprint = fingerprintOf(secret);
        if (secrets.contains(fingerprint))
            continue;
        const QString name = nameKey(draft.issuer, draft.label);
        // A draft without a label is never refused by name, even when another one has the same
        // issuer.
        if (!draft.label.isEmpty() && names.contains(name))
            continue;

        const TotpItem item = newItem(draft, EncryptionService::encryptPassword(secret));
        document.items().prepend(item);
        added.append(item);
        // Recording the new fingerprint and name here lets later drafts in the same batch be
        // refused as duplicates of this one.
        secrets.insert(fingerprint);
        names.insert(name);
    }
    if (!added.isEmpty())
        store(document);
    return added;
}

void TotpStore::update(const TotpItem& item)
{
    TotpDocument document = loadForWriting();
    const qsizetype index = indexOfId(document.items(), item.id);
    if (index < 0)
        return;
    TotpItem changed = item;
    // The account keeps its index even though its time is now the newest. It moves to the front
    // only when a later load sorts the list.
    changed.updatedTime = TimestampText::now();
    document.items()[index] = changed;
    store(document);
}

std::optional<QString> TotpStore::currentCodeFromVaultFields(const QString& totpId)
{
    const std::optional<TotpItem> item = findById(totpId);
    if (!item)
        return std::nullopt;
    return currentCodeForItem(*item);
}

QString TotpStore::currentCodeForItem(const TotpItem& item)
{
    // A cipher failure here passes on to the caller, unlike in knownSecrets, where it is
    // swallowed.
    const SecretBuffer secret = EncryptionService::decryptPassword(item.encryptedSecret);
    return TotpService::generateCode(QLatin1StringView(secret.data(), secret.size()), item.algorithm, item.digits,
                                     item.period);
}
