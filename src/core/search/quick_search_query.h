#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// The texts a search may look at. Callers fill them lower-cased (see lowered()); a password, not
// even as cipher text, is never one of them, since a substring of cipher text says nothing about
// the entry.
struct SearchableEntry
{
    QString category;
    QString title;
    QString description;

    static SearchableEntry lowered(const QString& category, const QString& title, const QString& description)
    {
        return {category.toLower(), title.toLower(), description.toLower()};
    }
};

// The query language of every search field over vault data: terms are separated by spaces,
// double quotes group words with spaces into one term, and an item stays only when it matches
// every term, regardless of letter case.
class QuickSearchQuery
{
public:
    // Terms in query order, letter case kept. A query of only spaces and quotes gives none.
    static QStringList tokenize(const QString& query);

    // True when `term` is empty or occurs in the entry's category, title or description. Both the
    // entry and the term are expected lower-cased.
    static bool matchesTerm(const SearchableEntry& entry, const QString& term);

    // The items, in input order, that `matcher(item, lowerCasedTerm)` accepts for every term; no
    // terms give no items. Each term is applied only to the survivors of the previous ones, and
    // the filtering stops as soon as nothing survives.
    template <typename T, typename Matcher>
    static QList<T> filterProgressive(const QList<T>& items, const QStringList& terms, Matcher matcher)
    {
        if (terms.isEmpty())
            return {};
        QList<T> survivors = items;
        for (const QString& term : terms) {
            const QString lowered = term.toLower();
            QList<T> kept;
            for (const T& item : std::as_const(survivors)) {
                if (matcher(item, lowered))
                    kept.append(item);
            }
            if (kept.isEmpty())
                return {};
            survivors = std::move(kept);
        }
        return survivors;
    }
};
