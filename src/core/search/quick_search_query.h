#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <span>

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
        return itemsAt(items, positionsMatching(items, lowered(terms), matcher));
    }

    static QStringList lowered(const QStringList& terms);

    // What filterProgressive() does, on positions: the positions of the items that match every
    // lower-cased term, ascending.
    template <typename T, typename Matcher>
    static QList<qsizetype> positionsMatching(const QList<T>& items, const QStringList& loweredTerms, Matcher& matcher)
    {
        QList<qsizetype> survivors;
        if (loweredTerms.isEmpty())
            return survivors;
        const QString& first = loweredTerms.first();
        for (qsizetype position = 0; position < items.size(); ++position) {
            if (matcher(items.at(position), first))
                survivors.append(position);
        }
        narrow(items, survivors, std::span(loweredTerms).subspan(1), matcher);
        return survivors;
    }

    // Drops from `positions`, in place and term by term, the items that a lower-cased term does
    // not match; stops as soon as none is left.
    template <typename T, typename Matcher>
    static void narrow(const QList<T>& items, QList<qsizetype>& positions, std::span<const QString> loweredTerms,
                       Matcher& matcher)
    {
        for (const QString& term : loweredTerms) {
            if (positions.isEmpty())
                return;
            positions.removeIf([&](qsizetype position) { return !matcher(items.at(position), term); });
        }
    }

    template <typename T> static QList<T> itemsAt(const QList<T>& items, const QList<qsizetype>& positions)
    {
        QList<T> found;
        found.reserve(positions.size());
        for (const qsizetype position : positions)
            found.append(items.at(position));
        return found;
    }
};
