/*
 * Flattens the vault into one hit per entry, category by category, and keeps the hits in a
 * QuickSearchFilter with a per-term matcher over each hit's lowered search text. Each query resets
 * m_rows to the indices of the matching hits, and hit(row) maps a visible row back through them.
 * data() serves the title, a subtitle and an accessible description.
 */
#include "screens/desktop/quick_search_hit_model.h"

namespace {

bool matches(const QuickSearchHit& hit, const QString& term)
{
    return QuickSearchQuery::matchesTerm(hit.searchable, term);
}

QList<QuickSearchHit> hitsOf(const QList<VaultCategory>& categories)
{
    QList<QuickSearchHit> hits;
    for (const VaultCategory& category : categories) {
        for (const VaultEntry& entry : category.entries)
            hits.append(QuickSearchHit::of(category.name, entry));
    }
    return hits;
}

} // namespace

// The lowered search text is built once per entry here, not at each keystroke.
QuickSearchHit QuickSearchHit::of(const QString& category, const VaultEntry& entry)
{
    QuickSearchHit hit{category,         entry.title(),  entry.value(VaultEntry::kDescription),
                       entry.password(), entry.totpId(), {}};
    hit.searchable = SearchableEntry::lowered(hit.category, hit.title, hit.description);
    return hit;
}

QuickSearchHitModel::QuickSearchHitModel(const QList<VaultCategory>& categories, QObject* parent)
    : QAbstractListModel(parent), m_filter(hitsOf(categories), &matches)
{
}

// Each query gives a whole new index list, so the model resets rather than moving single rows.
void QuickSearchHitModel::setQuery(const QString& query)
{
    beginResetModel();
    m_rows = m_filter.filter(QuickSearchQuery::tokenize(query));
    endResetModel();
}

void QuickSearchHitModel::setCodeKeyTip(const QString& tip)
{
    m_codeKeyTip = tip;
    // Only the accessible description uses the tip, so only that role is reported changed.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {Qt::AccessibleDescriptionRole});
}

int QuickSearchHitModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant QuickSearchHitModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QuickSearchHit& found = hit(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return found.title.isEmpty() ? QStringLiteral("—") : found.title;
    const QString subtitle =
        found.description.isEmpty() ? found.category : found.category + QStringLiteral(" · ") + found.description;
    if (role == kSubtitleRole)
        return subtitle;
    if (role == Qt::AccessibleDescriptionRole)
        return found.hasTotp() && !m_codeKeyTip.isEmpty() ? subtitle + u'\n' + m_codeKeyTip : subtitle;
    return {};
}

const QuickSearchHit& QuickSearchHitModel::hit(int row) const
{
    return m_filter.items().at(m_rows.at(row));
}
