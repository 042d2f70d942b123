#pragma once

#include "core/crypto/secret_buffer.h"
#include "core/crypto/vault_key.h"
#include "core/vault/vault_document.h"
#include "core/vault/vault_entry.h"
#include "core/vault/vault_repository.h"

#include <QList>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

class QObject;

// Brings vault data from elsewhere into this device's vault: an export document chosen for
// import, or the payload another device sends during sync. Passwords are re-encrypted from the
// sender's vault key to this device's, entries are merged by title, password and time, and the
// vault is written together with the authenticator accounts the document carries, merged into the
// stored ones, in one transaction.
//
// Documents carry the sender's vault key as `app.fingerprint`, encrypted under a key derived from
// the app secret; both installations must be configured with the same app secret. Without one
// configured, documents that carry a key cannot be read and no payload is built.
//
// Nothing here throws: every failure ends in a result code or none, and is logged without titles,
// passwords or keys.
class MergePasswordService
{
public:
    inline static const QString kSuccess = QStringLiteral("success");
    inline static const QString kInvalidJson = QStringLiteral("invalid_json");
    inline static const QString kInvalidStructure = QStringLiteral("invalid_structure");
    inline static const QString kDecryptionFailed = QStringLiteral("decryption_failed");
    inline static const QString kSaveFailed = QStringLiteral("save_failed");

    // The time given to stored entries that have none when a merge writes the vault.
    inline static const QString kMissingUpdatedTime = QStringLiteral("1970-01-01T00:00:00.000");

    // One of the result codes above. A stored vault that cannot be read is never replaced: the
    // merge then answers kSaveFailed without writing anything. The merge is whole or nothing: when
    // the document's accounts cannot be opened, or any write of the vault or the accounts fails,
    // both stay as they were. Open editors commit first, so what they hold takes part.
    static QString mergeImportedPasswords(const QString& text);

    // The same merge in three steps, so that its long part can run on a worker thread: snapshot()
    // and apply() on the thread that owns the stores, prepare() anywhere, since it reaches no
    // store and no facility.
    struct Snapshot
    {
        VaultDocument vault;
        VaultRepository::Basis basis;
        // Why the stored vault cannot take a merge (a result code), with its log line; empty when
        // it can.
        QString refusal;
        QString refusalCause;
        // None when the secure store could not give it.
        std::optional<VaultKey> deviceKey;
        SecretBuffer appSecret;
        // The time given to imported entries that have none.
        QString now;
    };
    struct Prepared
    {
        // kSuccess when `sealed` is to be written; otherwise the merge's answer.
        QString result;
        std::optional<VaultRepository::Sealed> sealed;
        // The document's accounts, when it carries a list of them.
        nlohmann::ordered_json accounts;
        SecretBuffer importKey;
    };
    // Asks open editors to commit, then takes what prepare() needs.
    static Snapshot snapshot();
    // Reads, checks, opens, merges and seals for the store (uids given, text encoded). The text is
    // let go as soon as it is read.
    static Prepared prepare(QString text, const Snapshot& snapshot);
    // Writes what prepare() made on this thread: the vault and the accounts in one transaction. A
    // result code; a vault or accounts stored by another writer meanwhile are not written over
    // (kSaveFailed).
    static QString apply(Prepared prepared);
    // The three steps with prepare() and the write of the vault and the accounts on the app's
    // thread pool, the write through a connection of its own: the snapshot is taken now, the
    // accounts are opened on this thread, and the answer comes only while `context` exists. A
    // context gone before the write began gets nothing written; once the write began, it ends even
    // when the context went (or the app quits: see BackgroundWork::finishAll). A vault or accounts
    // stored by another writer meanwhile are not written over: the answer is then kSaveFailed.
    static void mergeInBackground(QObject* context, QString text, std::function<void(const QString& result)> done);

    // Compact JSON: `app` with this device's vault key (created if none exists) as fingerprint,
    // `data` with the stored vault object as stored, and `totp` with the accounts when there are
    // any. None when the app secret is not configured, the stored vault is not a JSON object, or
    // anything fails.
    static std::optional<QString> createSyncPayload();
    static bool isUsableSyncPayload(const std::optional<QString>& text);

    // Whether an entry other than the one at `excludeIndex` has exactly this title (an absent
    // title counts as the empty text); letter case and spaces count.
    static bool hasDuplicateTitle(const QList<VaultEntry>& entries, const QString& title,
                                  std::optional<qsizetype> excludeIndex = std::nullopt);

    // Whether an imported and a stored encrypted password hold the same password; an encrypted
    // text differs for every encryption, so equal texts are not required. The candidates of one
    // imported entry are asked one after another.
    using PasswordsEqual = std::function<bool(const QString& imported, const QString& stored)>;

    // The title rule, free of I/O. Categories new to the vault are appended with all their
    // entries. In a category the vault already has, entries sharing a title form one group: an
    // imported entry whose password equals any member's adds nothing (it only lends its `totpId`
    // to that member when the member has none); otherwise it replaces the whole group only when
    // its time is strictly later than the group's newest, and goes to the end of the category.
    // Imported entries without a time count as changed at `now`; stored entries without one get
    // kMissingUpdatedTime.
    static QList<VaultCategory> mergeCategories(QList<VaultCategory> existing, QList<VaultCategory> imported,
                                                const PasswordsEqual& passwordsEqual, const QString& now);
};
