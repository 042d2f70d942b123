#pragma once

#include "core/search/quick_search_filter.h"
#include "core/vault/vault_document.h"

#include <QList>
#include <QString>
#include <optional>

// The vault tab's search over the categories it shows. An entry matches a term when the term
// occurs in its category's name, its title or its description, letter case aside; the password is
// never searched (its stored text is cipher text, whose substrings say nothing about the entry).
// The lower-cased texts are prepared once per change of the categories, so a keystroke only
// matches; typing on at the end of a query tries only the previous hits again. Preparing them
// takes a while for a large vault, so it waits for the first query with terms, or for prepare().
class VaultSearch
{
public:
    // A category that holds hits, with the positions of its hits in stored order.
    struct Hits
    {
        qsizetype category;
        QList<qsizetype> entries;

        friend bool operator==(const Hits&, const Hits&) = default;
    };

    void setCategories(const QList<VaultCategory>& categories);
    // Prepares the texts of the categories set last, unless they are ready.
    void prepare();
    bool isPrepared() const { return m_filter.has_value(); }
    // None while the query has no terms (nothing is filtered); else the categories with hits, in
    // display order.
    std::optional<QList<Hits>> filter(const QString& query);

private:
    struct Item
    {
        qsizetype category;
        qsizetype entry;
        SearchableEntry texts;
    };
    struct ItemMatcher
    {
        bool operator()(const Item& item, const QString& term) const
        {
            return QuickSearchQuery::matchesTerm(item.texts, term);
        }
    };

    // The categories until their texts are prepared.
    QList<VaultCategory> m_categories;
    std::optional<QuickSearchFilter<Item, ItemMatcher>> m_filter;
};
