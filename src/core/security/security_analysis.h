#pragma once

#include "core/crypto/vault_key.h"
#include "core/vault/vault_document.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

class AppLocalizations;

// One finding about one vault entry.
struct PasswordIssue
{
    inline static const QString kWeak = QStringLiteral("weak");
    inline static const QString kReused = QStringLiteral("reused");
    inline static const QString kOld = QStringLiteral("old");

    QString title;
    QString issueType;
    // Whole days since the entry's last change.
    qint64 age = 0;
    QString category;
    // As stored; none when the entry has no change time.
    std::optional<QString> updatedTime;

    // "weak" 3, "reused" 2, "old" 1, anything else 0.
    static int priority(const QString& issueType);

    friend bool operator==(const PasswordIssue&, const PasswordIssue&) = default;
};

struct SecurityCounts
{
    qint64 weak = 0;
    qint64 reused = 0;
    qint64 old = 0;
    qint64 total = 0;
    qint64 strong = 0;
    qint64 medium = 0;

    friend bool operator==(const SecurityCounts&, const SecurityCounts&) = default;
};

// The results of one whole pass over the vault; nothing in it holds a password.
struct SecurityReport
{
    SecurityCounts counts;
    qint64 averageAge = 0;
    QList<PasswordIssue> weakIssues;
    QList<PasswordIssue> reusedIssues;
    QList<PasswordIssue> oldIssues;
    // Every weak issue, then the first 10 reused and the first 10 old ones: highest priority first.
    QList<PasswordIssue> attention;
    int score = 0;

    static int scoreOf(const SecurityCounts& counts);
    static QString scoreLabel(int score, const AppLocalizations& l10n);
    static QColor scoreColor(int score);
    static QString recommendationText(const SecurityCounts& counts, const AppLocalizations& l10n);
};

// One pass over the vault's entries: each password is decrypted into a zeroing buffer, rated,
// recognised by its digest for reuse and wiped before the next one. The pass owns its copy of the
// vault key and wipes it when it finishes or goes away, so a lock during a pass leaves no key
// behind. The pass can be advanced in slices, so a large vault never holds the event loop for long.
class SecurityAnalysis
{
public:
    static constexpr qint64 kOldAfterDays = 90;
    static constexpr qsizetype kAttentionPerKind = 10;

    // `vaultKey` none: every stored password counts as undecryptable. Ages are measured from `now`.
    SecurityAnalysis(const QList<VaultCategory>& categories, const QDateTime& now, std::optional<VaultKey> vaultKey);

    // The whole pass at once.
    static SecurityReport analyze(const QList<VaultCategory>& categories, const QDateTime& now,
                                  std::optional<VaultKey> vaultKey);

    // Examines entries until all are done or `budget` is spent; answers whether the pass is done.
    bool advanceFor(std::chrono::nanoseconds budget);
    bool isFinished() const { return m_next >= m_entries.size(); }
    // The report of the finished pass.
    SecurityReport report() const;

private:
    struct Entry
    {
        const VaultEntry* entry;
        const QString* category;
    };

    void examine(const Entry& entry);
    PasswordIssue issueFor(const Entry& entry, const QString& type, qint64 age) const;
    qint64 ageOf(const VaultEntry& entry);
    std::optional<qint64> msecsSinceEpoch(const QString& isoText);

    QList<VaultCategory> m_categories;
    QList<Entry> m_entries;
    qsizetype m_next = 0;
    qint64 m_nowMsecs;
    // The local zone's offset from UTC in seconds by day; none for a day on which it changes.
    QHash<QDate, std::optional<int>> m_localOffsets;
    std::optional<VaultKey> m_vaultKey;

    SecurityCounts m_counts;
    qint64 m_ageSum = 0;
    QList<PasswordIssue> m_weakIssues;
    QList<PasswordIssue> m_oldIssues;
    // Issues by password digest, digests in the order they first appeared.
    QHash<QString, QList<PasswordIssue>> m_byDigest;
    QList<QString> m_digestOrder;
};
