/*
 * Scores a vault's password health in a pass that can be split into time slices. The constructor
 * flattens every entry into pointers into its own copy of the categories. Each advanceFor call
 * examines entries one at a time: it decrypts the password with the vault key, grades its
 * strength, groups it by a hash of the plain text to find reuse, and checks its age. report() then
 * assembles counts, issue lists, average age and score, and the key is dropped as soon as the pass
 * ends.
 */
#include "core/security/security_analysis.h"

#include "app_localizations.h"
#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kMillisecondsPerDay = 24LL * 60 * 60 * 1000;

const QColor kGreen(0xFF4CAF50);
const QColor kOrange(0xFFF57C00);
const QColor kRed(0xFFF44336);

} // namespace

int PasswordIssue::priority(const QString& issueType)
{
    if (issueType == kWeak)
        return 3;
    if (issueType == kReused)
        return 2;
    if (issueType == kOld)
        return 1;
    return 0;
}

int SecurityReport::scoreOf(const SecurityCounts& counts)
{
    if (counts.total == 0)
        return 0;
    // With 5 weak and 3 reused out of 20, the score is 100 - 20 - 6 = 74. The weak penalty stops
    // at 30 once 8 are weak, and the reuse penalty stops at 25 once 13 are reused.
    qint64 score = 100 - std::clamp<qint64>(4 * counts.weak, 0, 30) - std::clamp<qint64>(2 * counts.reused, 0, 25);
    if (counts.weak == 0 && counts.reused == 0)
        score -= std::clamp<qint64>(counts.old, 0, 10);
    if (counts.strong > 0) {
        // For example, 15 strong out of 20 give 2*15/20 = 1.5, which rounds to 2 points.
        const double share = 2.0 * static_cast<double>(counts.strong) / static_cast<double>(counts.total);
        score += std::clamp<qint64>(std::llround(share), 0, 3);
    }
    return static_cast<int>(std::clamp<qint64>(score, 0, 100));
}

QString SecurityReport::scoreLabel(int score, const AppLocalizations& l10n)
{
    if (score >= 80)
        return l10n.securityScoreExcellent();
    if (score >= 60)
        return l10n.securityScoreGood();
    if (score >= 40)
        return l10n.securityScoreFair();
    return l10n.securityScorePoor();
}

QColor SecurityReport::scoreColor(int score)
{
    if (score >= 80)
        return kGreen;
    if (score >= 60)
        return kOrange;
    return kRed;
}

QString SecurityReport::recommendationText(const SecurityCounts& counts, const AppLocalizations& l10n)
{
    QStringList parts;
    if (counts.weak > 0)
        parts.append(
            l10n.securityRecommendationsUpdateWeak(counts.weak, counts.weak < 2 ? QString() : QStringLiteral("s")));
    if (counts.reused > 0)
        parts.append(l10n.securityRecommendationsAvoidReuse());
    if (parts.isEmpty())
        return l10n.securityRecommendationsSecure();
    return parts.join(l10n.securityRecommendationsJoin());
}

SecurityAnalysis::SecurityAnalysis(const QList<VaultCategory>& categories, const QDateTime& now,
                                   std::optional<VaultKey> vaultKey)
    : m_categories(categories), m_nowMsecs(now.toMSecsSinceEpoch()), m_vaultKey(std::move(vaultKey))
{
    // The pointers go into m_categories rather than the argument, and std::as_const keeps the
    // shared list from detaching while they are taken.
    for (const VaultCategory& category : std::as_const(m_categories))
        for (const VaultEntry& entry : category.entries)
            m_entries.append(Entry{&entry, &category.name});
    m_counts.total = m_entries.size();
    // An empty vault is finished at once, so the key is dropped unused.
    if (isFinished())
        m_vaultKey.reset();
}

SecurityReport SecurityAnalysis::analyze(const QList<VaultCategory>& categories, const QDateTime& now,
                                         std::optional<VaultKey> vaultKey)
{
    SecurityAnalysis analysis(categories, now, std::move(vaultKey));
    while (!analysis.advanceFor(std::chrono::nanoseconds::max()))
        ;
    return analysis.report();
}

bool SecurityAnalysis::advanceFor(std::chrono::nanoseconds budget)
{
    QElapsedTimer timer;
    timer.start();
    // At least one entry per call, so that every slice moves the pass on.
    while (!isFinished()) {
        examine(m_entries.at(m_next++));
        if (std::chrono::nanoseconds(timer.nsecsElapsed()) >= budget)
            break;
    }
    // The key is released as soon as the last entry is examined, even if report() is called later.
    if (isFinished())
        m_vaultKey.reset();
    return isFinished();
}

void SecurityAnalysis::examine(const Entry& entry)
{
    const QString stored = entry.entry->password();
    SecretBuffer plain;
    bool opened = false;
    // With an empty password or no key, the entry stays unopened and counts as weak. Its age is
    // recorded as kOldAfterDays without reading its time, and it adds nothing to the age sum.
    if (!stored.isEmpty() && m_vaultKey) {
        try {
            plain = EncryptionService::decryptPasswordWithKeyString(stored, *m_vaultKey);
            opened = true;
        } catch (const std::exception&) {
            // An entry whose password does not open is reported as weak, never as an error.
        }
    }
    if (!opened) {
        ++m_counts.weak;
        m_weakIssues.append(issueFor(entry, PasswordIssue::kWeak, kOldAfterDays));
        return;
    }

    const qint64 age = ageOf(*entry.entry);
    m_ageSum += age;

    const QString strength = SecureBytes::passwordStrengthLabel(plain.view());
    if (strength == QLatin1String("weak")) {
        ++m_counts.weak;
        m_weakIssues.append(issueFor(entry, PasswordIssue::kWeak, age));
    } else if (strength == QLatin1String("medium")) {
        ++m_counts.medium;
    } else {
        ++m_counts.strong;
    }

    // Only a hash of the plain text is kept. m_digestOrder records first-seen order, so reused
    // groups come out in vault order, and a weak password can be reused too.
    if (!plain.isEmpty()) {
        const QString digest = SecureBytes::hashBase64(plain.view());
        auto group = m_byDigest.find(digest);
        if (group == m_byDigest.end()) {
            m_digestOrder.append(digest);
            group = m_byDigest.insert(digest, {});
        }
        group->append(issueFor(entry, PasswordIssue::kReused, age));
    }

    // The test is strictly greater than kOldAfterDays, so an entry with no usable time is never
    // old.
    if (age > kOldAfterDays) {
        ++m_counts.old;
        m_oldIssues.append(issueFor(entry, PasswordIssue::kOld, age));
    }
}

PasswordIssue SecurityAnalysis::issueFor(const Entry& entry, const QString& type, qint64 age) const
{
    const VaultEntry& fields = *entry.entry;
    return PasswordIssue{
        .title = fields.contains(VaultEntry::kTitle) ? fields.title() : QStringLiteral("Untitled"),
        .issueType = type,
        .age = age,
        .category = *entry.category,
        .updatedTime = fields.contains(VaultEntry::kUpdatedTime) ? std::optional(fields.updatedTime()) : std::nullopt,
    };
}

qint64 SecurityAnalysis::ageOf(const VaultEntry& entry)
{
    // A change time that is missing or not a date counts as exactly 90 days ago: never old.
    const std::optional<qint64> changed = msecsSinceEpoch(entry.updatedTime());
    if (!changed)
        return kOldAfterDays;
    // Ages are whole days truncated toward zero, so 35.9 days give 35, and a time in the future
    // gives a negative age.
    return (m_nowMsecs - *changed) / kMillisecondsPerDay;
}

std::optional<qint64> SecurityAnalysis::msecsSinceEpoch(const QString& isoText)
{
    // Stored times are local times without a zone. Converting each one through the C library costs
    // a look at the zone file per entry, which dominates a large vault's pass; the zone's offset is
    // looked up once per day instead, except on days when it changes.
    const bool namesZone = isoText.size() > 19 &&
                           (isoText.back() == u'Z' || isoText.indexOf(u'+', 19) > 0 || isoText.indexOf(u'-', 19) > 0);
    const QDate date = isoText.size() > 10 && isoText.at(10) == u'T' && !namesZone
                           ? QDate::fromString(QStringView(isoText).left(10), Qt::ISODate)
                           : QDate();
    const QTime time = date.isValid() ? QTime::fromString(QStringView(isoText).mid(11), Qt::ISODateWithMs) : QTime();
    if (!time.isValid()) {
        const QDateTime parsed = QDateTime::fromString(isoText, Qt::ISODateWithMs);
        return parsed.isValid() ? std::optional(parsed.toMSecsSinceEpoch()) : std::nullopt;
    }
    auto offset = m_localOffsets.find(date);
    if (offset == m_localOffsets.end()) {
        const int atStart = QDateTime(date, QTime(0, 0)).offsetFromUtc();
        const int atEnd = QDateTime(date, QTime(23, 59, 59, 999)).offsetFromUtc();
        // A day whose offset differs between its first and last millisecond, as on a
        // daylight-saving change, stores no offset. Its times are then converted by QDateTime each
        // time.
        offset = m_localOffsets.insert(date, atStart == atEnd ? std::optional(atStart) : std::nullopt);
    }
    if (!*offset)
        return QDateTime(date, time).toMSecsSinceEpoch();
    // For example, 12:00 on a day at offset +3600 s becomes 12:00 UTC minus one hour.
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - qint64(**offset) * 1000;
}

SecurityReport SecurityAnalysis::report() const
{
    SecurityReport report;
    report.counts = m_counts;
    report.weakIssues = m_weakIssues;
    report.oldIssues = m_oldIssues;
    for (const QString& digest : m_digestOrder) {
        const QList<PasswordIssue>& group = m_byDigest.value(digest);
        // A hash seen once is no reuse. Each member of a larger group is counted, so two entries
        // sharing one password add 2.
        if (group.size() < 2)
            continue;
        report.counts.reused += group.size();
        report.reusedIssues.append(group);
    }
    // This is an integer mean over all entries, with unopened entries counted at kOldAfterDays.
    report.averageAge = m_counts.total > 0 ? m_ageSum / m_counts.total : 0;
    // Every weak issue goes into attention, but only up to kAttentionPerKind reused issues and up
    // to kAttentionPerKind old issues.
    report.attention = report.weakIssues;
    report.attention.append(report.reusedIssues.first(std::min(kAttentionPerKind, report.reusedIssues.size())));
    report.attention.append(report.oldIssues.first(std::min(kAttentionPerKind, report.oldIssues.size())));
    report.score = SecurityReport::scoreOf(report.counts);
    return report;
}
