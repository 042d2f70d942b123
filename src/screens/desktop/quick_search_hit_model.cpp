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

void QuickSearchHitModel::setQuery(const QString& query)
{
    beginResetModel();
    m_rows = m_filter.filter(QuickSearchQuery::tokenize(query));
    endResetModel();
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
    if (role == kSubtitleRole || role == Qt::AccessibleDescriptionRole)
        return found.description.isEmpty() ? found.category
                                           : found.category + QStringLiteral(" · ") + found.description;
    return {};
}

const QuickSearchHit& QuickSearchHitModel::hit(int row) const
{
    return m_filter.items().at(m_rows.at(row));
}
