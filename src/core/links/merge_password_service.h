#pragma once

#include "core/vault/vault_document.h"
#include "core/vault/vault_entry.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Brings vault data from elsewhere into this device's vault: an export document chosen for
// import, or the payload another device sends during sync. Passwords are re-encrypted from the
// sender's vault key to this device's, entries are merged by title, password and time, the vault
// is written, and then the authenticator accounts the document carries are merged.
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
    // merge then answers kSaveFailed without writing anything. When the document's accounts fail
    // after the vault was written, the merged vault stays and the accounts are unchanged.
    static QString mergeImportedPasswords(const QString& text);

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
    static QList<VaultCategory> mergeCategories(QList<VaultCategory> existing, const QList<VaultCategory>& imported,
                                                const PasswordsEqual& passwordsEqual, const QString& now);
};
