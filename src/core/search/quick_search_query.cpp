#include "core/search/quick_search_query.h"

#include "core/text/text_trim.h"

#include <algorithm>

namespace {

// A quoted run of nothing but spaces (`" "`) is no term either: a query of only spaces and quotes
// searches for nothing.
void endTerm(QStringList& terms, QString& buffer)
{
    const bool onlySpaces =
        std::all_of(buffer.cbegin(), buffer.cend(), [](QChar character) { return character == u' '; });
    if (!onlySpaces)
        terms.append(buffer);
    buffer.clear();
}

} // namespace

QStringList QuickSearchQuery::tokenize(const QString& query)
{
    QStringList terms;
    QString buffer;
    bool quoted = false;
    for (const QChar character : TextTrim::trimmed(query)) {
        if (character == u'"')
            quoted = !quoted;
        else if (character == u' ' && !quoted)
            endTerm(terms, buffer);
        else
            buffer.append(character);
    }
    endTerm(terms, buffer);
    return terms;
}

bool QuickSearchQuery::matchesTerm(const SearchableEntry& entry, const QString& term)
{
    return term.isEmpty() || entry.category.contains(term) || entry.title.contains(term) ||
           entry.description.contains(term);
}
