#pragma once

#include "core/search/quick_search_query.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <utility>

// A search field's filter over one list of items, asked again at every keystroke. Typing on at the
// end of a query only narrows it: when each earlier term lies within one of the new terms, an item
// the new terms accept was among the earlier hits, so only those are tried again, and only with
// the terms that are new. That holds for every matcher that tests for substrings, which the
// matchers of the search fields do.
//
// The hits are what QuickSearchQuery::filterProgressive() gives for the same items and terms, as
// positions in the items, so a keystroke copies no item.
template <typename T, typename Matcher> class QuickSearchFilter
{
public:
    QuickSearchFilter(QList<T> items, Matcher matcher) : m_items(std::move(items)), m_matcher(std::move(matcher)) {}

    const QList<T>& items() const { return m_items; }

    const QList<qsizetype>& filter(const QStringList& terms)
    {
        QStringList loweredTerms = QuickSearchQuery::lowered(terms);
        if (!m_terms.isEmpty() && !loweredTerms.isEmpty() && onlyNarrows(loweredTerms)) {
            // The earlier hits match every earlier term already.
            QStringList newTerms = loweredTerms;
            newTerms.removeIf([this](const QString& term) { return m_terms.contains(term); });
            QuickSearchQuery::narrow(m_items, m_hits, std::span<const QString>(newTerms), m_matcher);
        } else {
            m_hits = QuickSearchQuery::positionsMatching(m_items, loweredTerms, m_matcher);
        }
        m_terms = std::move(loweredTerms);
        return m_hits;
    }

private:
    bool onlyNarrows(const QStringList& loweredTerms) const
    {
        return std::all_of(m_terms.cbegin(), m_terms.cend(), [&loweredTerms](const QString& earlier) {
            return std::any_of(loweredTerms.cbegin(), loweredTerms.cend(),
                               [&earlier](const QString& term) { return term.contains(earlier); });
        });
    }

    QList<T> m_items;
    Matcher m_matcher;
    QStringList m_terms;
    QList<qsizetype> m_hits;
};
