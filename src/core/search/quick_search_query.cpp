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

// QString::contains for a non-empty needle, faster on the short fields of an entry: the vectorised
// search for one character finds where the needle may start, and only there is the rest compared.
// A keystroke runs it on every field of every entry of the vault.
bool containsText(QStringView haystack, QStringView needle)
{
    const qsizetype lastStart = haystack.size() - needle.size();
    const QChar first = needle.front();
    const QStringView rest = needle.sliced(1);
    for (qsizetype from = 0; from <= lastStart; ++from) {
        from = haystack.indexOf(first, from);
        if (from < 0 || from > lastStart)
            return false;
        if (haystack.sliced(from + 1, rest.size()) == rest)
            return true;
    }
    return false;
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
    return term.isEmpty() || containsText(entry.category, term) || containsText(entry.title, term) ||
           containsText(entry.description, term);
}

QStringList QuickSearchQuery::lowered(const QStringList& terms)
{
    QStringList result;
    result.reserve(terms.size());
    for (const QString& term : terms)
        result.append(term.toLower());
    return result;
}
