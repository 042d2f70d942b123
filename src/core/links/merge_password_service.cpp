#include "core/links/merge_password_service.h"

#include "core/config/app_config.h"
#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/links/totp_linked_change.h"
#include "core/tasks/background_work.h"
#include "core/text/bounded_json.h"
#include "core/text/json_string.h"
#include "core/text/timestamp_text.h"
#include "core/totp/totp_document.h"
#include "core/totp/totp_item.h"
#include "core/totp/totp_store.h"
#include "core/vault/imported_document_reader.h"
#include "core/vault/open_edits.h"
#include "core/vault/vault_repository.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QVarLengthArray>
#include <algorithm>
#include <stdexcept>
#include <variant>
#include <vector>

namespace {

// The title rule's decisions are debug lines, one per imported title: off unless switched on with
// QT_LOGGING_RULES="quillbox.merge.debug=true", and while off qCDebug formats nothing.
Q_LOGGING_CATEGORY(lcMerge, "quillbox.merge", QtInfoMsg)

using Json = nlohmann::ordered_json;

QString messageOf(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// An entry of one category during a merge: the category's own entries come first, the entries
// this merge adds follow in `pending`.
struct Slot
{
    bool pending = false;
    qsizetype index = 0;
};

// The entries that share a title; most titles have one, which then needs no allocation of its own.
using TitleGroup = QVarLengthArray<Slot, 2>;

// Merges the imported entries of one category that the vault already has. Entries that share a
// title are found through an index instead of a scan, so a merge stays linear in the number of
// entries however large the category is.
class CategoryMerge
{
public:
    CategoryMerge(VaultCategory& category, const MergePasswordService::PasswordsEqual& passwordsEqual,
                  const QString& now)
        : m_category(category), m_removedStored(category.entries.size(), false), m_passwordsEqual(passwordsEqual),
          m_now(now)
    {
        m_slotsByTitle.reserve(category.entries.size());
        for (qsizetype i = 0; i < category.entries.size(); ++i) {
            if (const std::optional<QString> title = category.entries.at(i).find(VaultEntry::kTitle))
                m_slotsByTitle[*title].append(Slot{false, i});
        }
    }

    void add(const VaultEntry& imported)
    {
        const std::optional<QString> title = imported.find(VaultEntry::kTitle);
        TitleGroup& group = m_slotsByTitle[title ? *title : QString()];
        if (group.isEmpty()) {
            appendPending(withTime(imported), group);
            return;
        }

        for (const Slot& slot : group) {
            VaultEntry& candidate = entryAt(slot);
            if (!m_passwordsEqual(imported.password(), candidate.password()))
                continue;
            if (!imported.totpId().isEmpty() && candidate.totpId().isEmpty())
                candidate.setValue(VaultEntry::kTotpId, imported.totpId());
            qCDebug(lcMerge).noquote() << QStringLiteral("mergeCategories: same password as a stored entry, skipped");
            return;
        }

        VaultEntry replacement = withTime(imported);
        QString newest;
        QString firstTotpId;
        for (const Slot& slot : group) {
            const VaultEntry& candidate = entryAt(slot);
            newest = std::max(newest, candidate.updatedTime());
            if (firstTotpId.isEmpty())
                firstTotpId = candidate.totpId();
        }
        if (replacement.totpId().isEmpty() && !firstTotpId.isEmpty())
            replacement.setValue(VaultEntry::kTotpId, firstTotpId);

        if (replacement.updatedTime() > newest) {
            qCDebug(lcMerge).noquote()
                << QStringLiteral("mergeCategories: imported %1 is newer than stored %2, replaces %3 entries")
                       .arg(replacement.updatedTime(), newest)
                       .arg(group.size());
            for (const Slot& slot : group)
                (slot.pending ? m_removedPending : m_removedStored)[slot.index] = true;
            group.clear();
            appendPending(std::move(replacement), group);
        } else {
            qCDebug(lcMerge).noquote() << QStringLiteral(
                                              "mergeCategories: imported %1 is not newer than stored %2, skipped")
                                              .arg(replacement.updatedTime(), newest);
        }
    }

    // The category's remaining entries followed by the added ones.
    void finish()
    {
        QList<VaultEntry> merged;
        merged.reserve(m_category.entries.size() + m_pending.size());
        for (qsizetype i = 0; i < m_category.entries.size(); ++i) {
            if (!m_removedStored.at(i))
                merged.append(std::move(m_category.entries[i]));
        }
        for (qsizetype i = 0; i < m_pending.size(); ++i) {
            if (!m_removedPending.at(i))
                merged.append(std::move(m_pending[i]));
        }
        m_category.entries = std::move(merged);
    }

private:
    VaultEntry withTime(const VaultEntry& entry) const
    {
        const std::optional<QString> time = entry.find(VaultEntry::kUpdatedTime);
        if (time && !time->isEmpty())
            return entry;
        VaultEntry dated = entry;
        dated.setValue(VaultEntry::kUpdatedTime, m_now);
        return dated;
    }

    VaultEntry& entryAt(const Slot& slot)
    {
        return slot.pending ? m_pending[slot.index] : m_category.entries[slot.index];
    }

    // An entry without a title member never becomes a candidate for a later one.
    void appendPending(VaultEntry entry, TitleGroup& group)
    {
        if (entry.contains(VaultEntry::kTitle))
            group.append(Slot{true, m_pending.size()});
        m_pending.append(std::move(entry));
        m_removedPending.append(false);
    }

    VaultCategory& m_category;
    QList<bool> m_removedStored;
    QList<VaultEntry> m_pending;
    QList<bool> m_removedPending;
    QHash<QString, TitleGroup> m_slotsByTitle;
    const MergePasswordService::PasswordsEqual& m_passwordsEqual;
    const QString& m_now;
};

// The passwords of the imported entries. Each one is opened once, when the entry is adopted: its
// plain bytes are kept, in zeroing buffers until the merge ends, so that comparing it with stored
// passwords opens only the stored side, and a password from another device is sealed under this
// device's key only when its entry goes into the vault. Every password of the merge is opened and
// sealed in one cipher pass per key.
class ImportedPasswords
{
public:
    ImportedPasswords(const SecretBuffer& importKey, const std::optional<VaultKey>& deviceKey) : m_importKey(importKey)
    {
        if (deviceKey)
            m_devicePass.emplace(CipherPass::underVaultKey(*deviceKey));
    }

    // Checks that the entry's password opens (under the sender's key, or without one under this
    // device's) and drops the inline authenticator fields of older versions. False when the
    // password does not open.
    bool adopt(VaultEntry& entry)
    {
        const QString password = entry.password();
        if (!password.isEmpty()) {
            try {
                if (!m_importKey.isEmpty() && !m_senderPass)
                    m_senderPass.emplace(CipherPass::underKey(EncryptionService::keyFromString(m_importKey.view())));
                keep(password, m_senderPass ? m_senderPass->open(password) : devicePass().open(password));
            } catch (const std::exception& error) {
                qCWarning(lcMerge).noquote() << QStringLiteral("Failed to decrypt password: ") + messageOf(error);
                return false;
            }
        }
        entry.removeInlineTotpFields();
        return true;
    }

    // The plain bytes of an adopted password or of one under this device's key, the latter opened
    // into `opened`.
    const SecretBuffer& plain(const QString& encrypted, SecretBuffer& opened)
    {
        const auto kept = m_indexByEncrypted.constFind(encrypted);
        if (kept != m_indexByEncrypted.cend())
            return m_plain[size_t(*kept)];
        opened = devicePass().open(encrypted);
        return opened;
    }

    // Seals the passwords of the merged entries that came from the document (the only ones without
    // a uid, which the repository gives every stored entry) under this device's key. A document
    // without the sender's key is already under it. False when sealing fails.
    bool sealForThisDevice(QList<VaultCategory>& merged)
    {
        if (!m_senderPass)
            return true;
        try {
            for (VaultCategory& category : merged) {
                for (VaultEntry& entry : category.entries) {
                    const QString password = entry.uid() == 0 ? entry.password() : QString();
                    if (password.isEmpty())
                        continue;
                    SecretBuffer unused;
                    entry.setValue(VaultEntry::kPassword, devicePass().seal(plain(password, unused).view()));
                }
            }
        } catch (const std::exception& error) {
            qCWarning(lcMerge).noquote() << QStringLiteral("Failed to encrypt password: ") + messageOf(error);
            return false;
        }
        return true;
    }

private:
    CipherPass& devicePass()
    {
        if (!m_devicePass)
            throw EncryptionError("Decryption failed: the vault key could not be read");
        return *m_devicePass;
    }

    void keep(const QString& encrypted, SecretBuffer plain)
    {
        m_indexByEncrypted.insert(encrypted, qsizetype(m_plain.size()));
        m_plain.push_back(std::move(plain));
    }

    const SecretBuffer& m_importKey;
    // Set up at the first password that needs it, once for the whole document.
    std::optional<CipherPass> m_senderPass;
    // None when the secure store could not give this device's key.
    std::optional<CipherPass> m_devicePass;
    std::vector<SecretBuffer> m_plain;
    QHash<QString, qsizetype> m_indexByEncrypted;
};

// Compares an imported password with a stored one, or with one an earlier imported entry added.
class PasswordComparison
{
public:
    explicit PasswordComparison(ImportedPasswords& passwords) : m_passwords(passwords) {}

    bool equal(const QString& imported, const QString& stored) const
    {
        if (imported.isEmpty() || stored.isEmpty())
            return imported.isEmpty() && stored.isEmpty();
        if (imported == stored)
            return true;
        try {
            SecretBuffer openedImported;
            SecretBuffer openedStored;
            return SecureBytes::equals(m_passwords.plain(imported, openedImported).view(),
                                       m_passwords.plain(stored, openedStored).view());
        } catch (const std::exception& error) {
            qCWarning(lcMerge).noquote() << QStringLiteral("Failed to decrypt passwords for comparison: ") +
                                                messageOf(error);
            return false;
        }
    }

private:
    ImportedPasswords& m_passwords;
};

// The imported categories of a general JSON document, adopted entry by entry. None when a category
// is not an array, an entry is not an object or a password does not open. An entry member that is
// not a text throws std::invalid_argument: that is a malformed document rather than one for
// another key.
std::optional<QList<VaultCategory>> validateAndDecryptImportedData(const Json& categories, ImportedPasswords& passwords)
{
    QList<VaultCategory> result;
    for (const auto& [name, entries] : categories.items()) {
        if (!entries.is_array())
            return std::nullopt;
        VaultCategory category{JsonString::textOf(name), {}};
        category.entries.reserve(qsizetype(entries.size()));
        for (const Json& element : entries) {
            if (!element.is_object())
                return std::nullopt;
            std::optional<VaultEntry> entry = VaultEntry::fromJson(element);
            if (!entry)
                throw std::invalid_argument("an entry member is not a text");
            if (!passwords.adopt(*entry))
                return std::nullopt;
            category.entries.append(std::move(*entry));
        }
        result.append(std::move(category));
    }
    return result;
}

bool adoptAll(QList<VaultCategory>& categories, ImportedPasswords& passwords)
{
    for (VaultCategory& category : categories) {
        for (VaultEntry& entry : category.entries) {
            if (!passwords.adopt(entry))
                return false;
        }
    }
    return true;
}

// What the `app` block of a document brings: the sender's key and the accounts.
struct Envelope
{
    // The sender's vault key as base64 text.
    SecretBuffer importKey;
    // Null unless the document carries a list.
    Json accounts;
};

// Reads the `app` block of an export document or sync payload and takes `totp`, when there is
// one, if it is an array. Answers a result code when the document cannot be used.
std::optional<QString> readEnvelope(const Json& app, Json* totp, const SecretBuffer& appSecret, Envelope& envelope)
{
    if (!app.is_object() && !app.is_null())
        return MergePasswordService::kInvalidStructure;
    if (totp && totp->is_array())
        envelope.accounts = std::move(*totp);

    if (!app.is_object() || !app.contains("fingerprint"))
        return std::nullopt;
    const Json& fingerprint = app.at("fingerprint");
    if (!fingerprint.is_string() && !fingerprint.is_null())
        return MergePasswordService::kInvalidStructure;
    if (fingerprint.is_null() || fingerprint.get_ref<const std::string&>().empty())
        return std::nullopt;

    if (appSecret.isEmpty()) {
        qCWarning(lcMerge).noquote() << QStringLiteral(
            "Fingerprint decryption failed: the app secret is not configured, so the sender's key cannot be read");
        return MergePasswordService::kDecryptionFailed;
    }
    try {
        envelope.importKey = EncryptionService::decryptWithKey(
            QString::fromStdString(fingerprint.get_ref<const std::string&>()), appSecret.view());
    } catch (const std::exception& error) {
        qCWarning(lcMerge).noquote() << QStringLiteral("Fingerprint decryption failed: ") + messageOf(error);
        return MergePasswordService::kDecryptionFailed;
    }
    if (envelope.importKey.isEmpty()) {
        qCWarning(lcMerge).noquote() << QStringLiteral("Fingerprint decryption failed: the key text is empty");
        return MergePasswordService::kDecryptionFailed;
    }
    return std::nullopt;
}

MergePasswordService::Prepared refused(const QString& result)
{
    MergePasswordService::Prepared prepared;
    prepared.result = result;
    return prepared;
}

// Merges the adopted categories into the vault of the snapshot and seals what came from the
// document under this device's key.
MergePasswordService::Prepared mergeIntoVault(QList<VaultCategory> categories, ImportedPasswords& passwords,
                                              Envelope& envelope, const MergePasswordService::Snapshot& snapshot)
{
    if (!snapshot.refusal.isEmpty()) {
        qCWarning(lcMerge).noquote() << snapshot.refusalCause;
        return refused(snapshot.refusal);
    }
    MergePasswordService::Prepared prepared;
    VaultDocument vault = snapshot.vault;

    const PasswordComparison comparison(passwords);
    const MergePasswordService::PasswordsEqual passwordsEqual = [&comparison](const QString& importedPassword,
                                                                              const QString& storedPassword) {
        return comparison.equal(importedPassword, storedPassword);
    };
    QList<VaultCategory>& merged = vault.categories();
    merged =
        MergePasswordService::mergeCategories(std::move(merged), std::move(categories), passwordsEqual, snapshot.now);
    if (!passwords.sealForThisDevice(merged))
        return refused(MergePasswordService::kDecryptionFailed);

    prepared.sealed = VaultRepository::seal(std::move(vault), snapshot.basis);
    prepared.result = MergePasswordService::kSuccess;
    if (!envelope.accounts.empty())
        prepared.accounts = std::move(envelope.accounts);
    prepared.importKey = std::move(envelope.importKey);
    return prepared;
}

// A document the vault's own reader took, which has the form the merge expects throughout.
MergePasswordService::Prepared mergeRead(ImportedDocumentReader::Document& document,
                                         const MergePasswordService::Snapshot& snapshot)
{
    Envelope envelope;
    if (document.hasEnvelope) {
        if (const std::optional<QString> refusal =
                readEnvelope(document.app, &document.totp, snapshot.appSecret, envelope))
            return refused(*refusal);
    }
    ImportedPasswords passwords(envelope.importKey, snapshot.deviceKey);
    if (!adoptAll(document.categories, passwords))
        return refused(MergePasswordService::kDecryptionFailed);
    return mergeIntoVault(std::move(document.categories), passwords, envelope, snapshot);
}

// Only an object is merged: an array is refused as it is read, without building its tree.
bool onlyAnObject(int depth, Json::parse_event_t event, Json&)
{
    return depth > 0 || event != Json::parse_event_t::array_start;
}

// Any other JSON object, checked as it is read.
MergePasswordService::Prepared mergeJson(Json& document, const MergePasswordService::Snapshot& snapshot)
{
    Envelope envelope;
    const Json* categories = &document;
    if (document.contains("app") && document.contains("data")) {
        categories = &document.at("data");
        if (!categories->is_object())
            return refused(MergePasswordService::kInvalidStructure);
        const auto totp = document.find("totp");
        if (const std::optional<QString> refusal = readEnvelope(
                document.at("app"), totp != document.end() ? &*totp : nullptr, snapshot.appSecret, envelope))
            return refused(*refusal);
    }
    ImportedPasswords passwords(envelope.importKey, snapshot.deviceKey);
    std::optional<QList<VaultCategory>> adopted = validateAndDecryptImportedData(*categories, passwords);
    if (!adopted)
        return refused(MergePasswordService::kDecryptionFailed);
    return mergeIntoVault(std::move(*adopted), passwords, envelope, snapshot);
}

// A prepared merge on its way to the store, with everything taken that the write needs before
// anything is written: the document's accounts opened and merged into the stored ones, so that
// accounts that do not open leave the vault as it was too.
struct Writing
{
    VaultRepository::Sealed sealed;
    // The stored accounts with the document's merged in, when it carries a list of them.
    std::optional<TotpStore::LinkedChange> accounts;
};

// On the GUI thread. A result code when nothing is to be written.
std::variant<QString, Writing> open(MergePasswordService::Prepared prepared)
{
    if (prepared.result != MergePasswordService::kSuccess)
        return prepared.result;
    try {
        Writing writing{std::move(*prepared.sealed), std::nullopt};
        if (!prepared.accounts.is_null()) {
            const std::optional<QList<TotpItem>> items =
                TotpStore::reencryptImportedItems(prepared.accounts, prepared.importKey.view());
            if (!items) {
                qCWarning(lcMerge).noquote()
                    << QStringLiteral("Merge error: the authenticator accounts cannot be re-encrypted");
                return MergePasswordService::kDecryptionFailed;
            }
            writing.accounts.emplace(TotpStore::LinkedChange::begin());
            writing.accounts->mergeItems(*items);
        }
        return writing;
    } catch (const std::exception& error) {
        qCWarning(lcMerge).noquote() << QStringLiteral("Merge error: reading the authenticator accounts failed: ") +
                                            messageOf(error);
        return MergePasswordService::kSaveFailed;
    }
}

// Writes the merged accounts' links into the vault and stores the vault and the accounts in one
// transaction through `store`, so a full disk, a refused write or a kill leaves the merge whole or
// absent. A large vault is let go while it is written (see storeWithoutHolding). On any thread;
// reaches nothing but `store`.
VaultRepository::Stored storeTogether(KeyValueStore& store, Writing& writing, bool withoutHolding)
{
    QList<KeyValueStore::TextWrite> alongside;
    if (writing.accounts) {
        VaultRepository::Sealed& sealed = writing.sealed;
        if (writing.accounts->applyLinks(sealed.document)) {
            // The text was sealed without the links; the old one goes before the new one is made.
            sealed.text = {};
            sealed = VaultRepository::seal(std::move(sealed.document), sealed.basis);
        }
        alongside = writing.accounts->writes();
    }
    return withoutHolding ? VaultRepository::storeWithoutHolding(store, writing.sealed, alongside)
                          : VaultRepository::store(store, writing.sealed, alongside);
}

// On the GUI thread, once the write ended: the repository takes the written vault.
QString finish(Writing writing, VaultRepository::Stored stored)
{
    switch (stored.result) {
    case VaultRepository::WriteResult::Written:
        break;
    case VaultRepository::WriteResult::Stale:
        qCWarning(lcMerge).noquote() << QStringLiteral(
            "Merge error: the vault or the accounts changed meanwhile; nothing is written");
        return MergePasswordService::kSaveFailed;
    default:
        qCWarning(lcMerge).noquote() << QStringLiteral("Merge error: saving the vault and the accounts failed");
        return MergePasswordService::kSaveFailed;
    }
    try {
        if (stored.documentKept)
            VaultRepository::instance().adopt(std::move(writing.sealed));
    } catch (const std::exception& error) {
        // The merge is stored whole; the repository reads it at its next use.
        qCWarning(lcMerge).noquote() << QStringLiteral("Merge error: taking the written vault failed: ") +
                                            messageOf(error);
    }
    return MergePasswordService::kSuccess;
}

// The vault is written on the pool through a connection of its own, so that the window goes on
// answering. The rest of the change is made here once the vault is written, whether or not
// `context` still exists then; only the answer needs it.
void writeInBackground(QObject* context, MergePasswordService::Prepared prepared,
                       const std::function<void(const QString& result)>& done)
{
    std::variant<QString, Writing> opened = open(std::move(prepared));
    if (const QString* result = std::get_if<QString>(&opened)) {
        done(*result);
        return;
    }
    std::shared_ptr<KeyValueStore> connection;
    try {
        connection = Platform::keyValueStore().openAnother();
    } catch (const std::exception& error) {
        qCWarning(lcMerge).noquote() << QStringLiteral("Merge error: the store cannot be opened for the write: ") +
                                            messageOf(error);
        done(MergePasswordService::kSaveFailed);
        return;
    }
    auto writing = std::make_shared<Writing>(std::move(std::get<Writing>(opened)));
    QPointer<QObject> guard(context);
    BackgroundWork::runToTheEnd<VaultRepository::Stored>(
        [writing, connection] { return storeTogether(*connection, *writing, true); },
        [writing, guard, done](VaultRepository::Stored stored) {
            const QString result = finish(std::move(*writing), std::move(stored));
            if (guard)
                done(result);
        });
}

} // namespace

QString MergePasswordService::mergeImportedPasswords(const QString& text)
{
    QElapsedTimer timer;
    timer.start();
    // Held on this thread from the snapshot to the write, the vault cannot move on in between.
    const QString result = apply(prepare(text, snapshot()));
    qCDebug(lcMerge).noquote()
        << QStringLiteral("mergeImportedPasswords: %1 after %2 ms").arg(result).arg(timer.elapsed());
    return result;
}

MergePasswordService::Snapshot MergePasswordService::snapshot()
{
    OpenEdits::instance().commitAll();
    Snapshot snapshot;
    snapshot.appSecret = AppConfig::appSecret();
    snapshot.now = TimestampText::now();
    try {
        snapshot.basis = VaultRepository::instance().basis();
        snapshot.vault = VaultRepository::instance().document();
        if (snapshot.vault.isUnreadable()) {
            snapshot.refusal = kSaveFailed;
            snapshot.refusalCause = QStringLiteral(
                "Merge error: the stored vault cannot be read; it is left as it is and nothing is written");
        }
    } catch (const std::exception& error) {
        snapshot.refusal = kSaveFailed;
        snapshot.refusalCause = QStringLiteral("Merge error: reading the vault failed: ") + messageOf(error);
    }
    try {
        snapshot.deviceKey = EncryptionService::vaultKeyCopy();
        if (!snapshot.deviceKey)
            snapshot.deviceKey.emplace(
                EncryptionService::keyFromString(EncryptionService::getOrCreateKeyString().view()));
    } catch (const std::exception& error) {
        qCWarning(lcMerge).noquote() << QStringLiteral("Merge error: the vault key could not be read: ") +
                                            messageOf(error);
    }
    return snapshot;
}

MergePasswordService::Prepared MergePasswordService::prepare(QString text, const Snapshot& snapshot)
{
    try {
        if (std::optional<ImportedDocumentReader::Document> read = ImportedDocumentReader::read(text)) {
            text.clear();
            return mergeRead(*read, snapshot);
        }
        Json document = BoundedJson::parse(QStringView(text), onlyAnObject);
        text.clear();
        return document.is_object() ? mergeJson(document, snapshot) : refused(kInvalidJson);
    } catch (const std::exception& error) {
        qCWarning(lcMerge).noquote() << QStringLiteral("Merge error: ") + messageOf(error);
        return refused(kInvalidStructure);
    }
}

QString MergePasswordService::apply(Prepared prepared)
{
    std::variant<QString, Writing> opened = open(std::move(prepared));
    if (const QString* result = std::get_if<QString>(&opened))
        return *result;
    Writing& writing = std::get<Writing>(opened);
    VaultRepository::Stored stored = storeTogether(Platform::keyValueStore(), writing, false);
    return finish(std::move(writing), std::move(stored));
}

void MergePasswordService::mergeInBackground(QObject* context, QString text,
                                             std::function<void(const QString& result)> done)
{
    auto taken = std::make_shared<Snapshot>(snapshot());
    BackgroundWork::run<std::shared_ptr<Prepared>>(
        context,
        [taken, text = std::move(text)]() mutable {
            return std::make_shared<Prepared>(prepare(std::move(text), *taken));
        },
        [context, done = std::move(done)](std::shared_ptr<Prepared> prepared) {
            writeInBackground(context, std::move(*prepared), done);
        });
}

QList<VaultCategory> MergePasswordService::mergeCategories(QList<VaultCategory> existing, QList<VaultCategory> imported,
                                                           const PasswordsEqual& passwordsEqual, const QString& now)
{
    QHash<QString, qsizetype> indexByName;
    for (qsizetype i = existing.size() - 1; i >= 0; --i)
        indexByName.insert(existing.at(i).name, i);

    for (VaultCategory& category : imported) {
        const auto known = indexByName.constFind(category.name);
        if (known == indexByName.cend()) {
            // Dated in place: an import handed over whole is never held twice.
            for (VaultEntry& entry : category.entries) {
                if (entry.updatedTime().isEmpty())
                    entry.setValue(VaultEntry::kUpdatedTime, now);
            }
            indexByName.insert(category.name, existing.size());
            existing.append(std::move(category));
            continue;
        }
        CategoryMerge categoryMerge(existing[*known], passwordsEqual, now);
        for (const VaultEntry& entry : category.entries)
            categoryMerge.add(entry);
        categoryMerge.finish();
    }

    for (VaultCategory& category : existing) {
        for (qsizetype i = 0; i < category.entries.size(); ++i) {
            const std::optional<QString> time = std::as_const(category.entries).at(i).find(VaultEntry::kUpdatedTime);
            if (!time || time->isEmpty())
                category.entries[i].setValue(VaultEntry::kUpdatedTime, kMissingUpdatedTime);
        }
    }
    return existing;
}

std::optional<QString> MergePasswordService::createSyncPayload()
{
    const SecretBuffer appSecret = AppConfig::appSecret();
    if (appSecret.isEmpty()) {
        qCWarning(lcMerge).noquote() << QStringLiteral("createSyncPayload failed: the app secret is not configured");
        return std::nullopt;
    }
    try {
        const SecretBuffer key = EncryptionService::getOrCreateKeyString();
        if (key.isEmpty())
            return std::nullopt;
        // The other device gets what the vault tab shows: its edits still on their way to the store,
        // and the accounts stored with them, land first.
        VaultRepository::instance().finishWrites();
        std::optional<Json> data = VaultDocument::loadJsonObject();
        if (!data) {
            qCWarning(lcMerge).noquote() << QStringLiteral(
                "createSyncPayload failed: the stored vault is not a JSON object");
            return std::nullopt;
        }

        Json payload = Json::object();
        payload["app"] = Json::object(
            {{"fingerprint", EncryptionService::encryptWithKey(key.view(), appSecret.view()).toStdString()}});
        payload["data"] = std::move(*data);
        Json accounts = TotpStore::exportForSync();
        if (!accounts.empty())
            payload["totp"] = std::move(accounts);
        const std::string text = payload.dump(-1, ' ', false, Json::error_handler_t::replace);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    } catch (const std::exception& error) {
        qCWarning(lcMerge).noquote() << QStringLiteral("createSyncPayload failed: ") + messageOf(error);
        return std::nullopt;
    }
}

bool MergePasswordService::isUsableSyncPayload(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

bool MergePasswordService::hasDuplicateTitle(const QList<VaultEntry>& entries, const QString& title,
                                             std::optional<qsizetype> excludeIndex)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i != excludeIndex && entries.at(i).title() == title)
            return true;
    }
    return false;
}
