#include "core/vault/vault_search.h"

void VaultSearch::setCategories(const QList<VaultCategory>& categories)
{
    m_categories = categories;
    m_filter.reset();
}

void VaultSearch::prepare()
{
    if (m_filter)
        return;
    qsizetype count = 0;
    for (const VaultCategory& category : std::as_const(m_categories))
        count += category.entries.size();
    QList<Item> items;
    items.reserve(count);
    for (qsizetype c = 0; c < m_categories.size(); ++c) {
        const VaultCategory& category = std::as_const(m_categories).at(c);
        const QString name = category.name.toLower();
        for (qsizetype e = 0; e < category.entries.size(); ++e) {
            const VaultEntry& entry = category.entries.at(e);
            items.append({c, e, {name, entry.title().toLower(), entry.value(VaultEntry::kDescription).toLower()}});
        }
    }
    m_filter.emplace(std::move(items), ItemMatcher{});
    m_categories.clear();
}

std::optional<QList<VaultSearch::Hits>> VaultSearch::filter(const QString& query)
{
    const QStringList terms = QuickSearchQuery::tokenize(query);
    if (terms.isEmpty())
        return std::nullopt;
    prepare();
    QList<Hits> found;
    const QList<Item>& items = m_filter->items();
    for (const qsizetype position : m_filter->filter(terms)) {
        const Item& item = items.at(position);
        if (found.isEmpty() || found.last().category != item.category)
            found.append(Hits{item.category, {}});
        found.last().entries.append(item.entry);
    }
    return found;
}
