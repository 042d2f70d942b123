/*
 * Splits a JSON object's top level into members in one left-to-right pass, with every helper
 * moving the shared cursor m_position. read() takes an optional byte-order mark and the opening
 * brace. For each member it decodes the name with JsonString::read and keeps the value as a view
 * whose extent skipValue finds, so the text must outlive the result. read() never rewinds, so a
 * second call on the same object finds no brace and gives none.
 */
#include "core/text/top_level_members.h"

#include "core/text/json_string.h"

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

bool isJsonSpace(char16_t character)
{
    return character == u' ' || character == u'\t' || character == u'\n' || character == u'\r';
}

} // namespace

std::optional<QList<TopLevelMembers::Member>> TopLevelMembers::read()
{
    if (peek() == kByteOrderMark)
        ++m_position;
    skipSpace();
    QList<Member> members;
    if (!take(u'{'))
        return std::nullopt;
    skipSpace();
    if (!take(u'}')) {
        do {
            skipSpace();
            std::optional<QString> name = JsonString::read(m_text, m_position);
            skipSpace();
            if (!name || !take(u':'))
                return std::nullopt;
            skipSpace();
            const qsizetype start = m_position;
            // skipValue stops before the first comma, closing bracket or space at depth zero. In
            // {"a": [1, {"b": 2}] }, a's value spans [1, {"b": 2}].
            if (!skipValue())
                return std::nullopt;
            members.append(Member{std::move(*name), m_text.sliced(start, m_position - start)});
            skipSpace();
        } while (take(u','));
        if (!take(u'}'))
            return std::nullopt;
    }
    skipSpace();
    if (m_position != m_text.size())
        return std::nullopt;
    return members;
}

qsizetype TopLevelMembers::lastIndexOf(const QList<Member>& members, const QString& name)
{
    // Searching from the end finds the later of duplicate names first.
    for (qsizetype i = members.size() - 1; i >= 0; --i) {
        if (members.at(i).name == name)
            return i;
    }
    return -1;
}

bool TopLevelMembers::skipValue()
{
    // Counts open brackets of either kind. Strings are skipped whole, so brackets and commas
    // inside them are not counted.
    qsizetype depth = 0;
    while (m_position < m_text.size()) {
        const char16_t character = peek();
        if (depth == 0 && (character == u',' || character == u'}' || character == u']' || isJsonSpace(character)))
            return true;
        if (character == u'"') {
            if (!skipString())
                return false;
            continue;
        }
        if (character == u'{' || character == u'[')
            ++depth;
        else if (character == u'}' || character == u']')
            --depth;
        ++m_position;
    }
    return false;
}

bool TopLevelMembers::skipString()
{
    ++m_position;
    while (m_position < m_text.size()) {
        const char16_t character = peek();
        if (character == u'"') {
            ++m_position;
            return true;
        }
        // A backslash skips the escaped unit too, so \" does not end the string. Escapes are not
        // checked here.
        m_position += character == u'\\' ? 2 : 1;
    }
    return false;
}

void TopLevelMembers::skipSpace()
{
    while (m_position < m_text.size() && isJsonSpace(peek()))
        ++m_position;
}

bool TopLevelMembers::take(char16_t character)
{
    if (m_position >= m_text.size() || peek() != character)
        return false;
    ++m_position;
    return true;
}
