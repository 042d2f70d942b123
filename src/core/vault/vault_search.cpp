#include "core/vault/vault_search.h"

void VaultSearch::setCategories(const QList<VaultCategory>& categories)
{
    QList<Item> items;
    for (qsizetype c = 0; c < categories.size(); ++c) {
        const VaultCategory& category = categories.at(c);
        const QString name = category.name.toLower();
        for (qsizetype e = 0; e < category.entries.size(); ++e) {
            const VaultEntry& entry = category.entries.at(e);
            items.append({c, e, {name, entry.title().toLower(), entry.value(VaultEntry::kDescription).toLower()}});
        }
    }
    m_filter.emplace(std::move(items), ItemMatcher{});
}

std::optional<QList<VaultSearch::Hits>> VaultSearch::filter(const QString& query)
{
    const QStringList terms = QuickSearchQuery::tokenize(query);
    if (terms.isEmpty())
        return std::nullopt;
    QList<Hits> found;
    if (!m_filter)
        return found;
    const QList<Item>& items = m_filter->items();
    for (const qsizetype position : m_filter->filter(terms)) {
        const Item& item = items.at(position);
        if (found.isEmpty() || found.last().category != item.category)
            found.append(Hits{item.category, {}});
        found.last().entries.append(item.entry);
    }
    return found;
}
