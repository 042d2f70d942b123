/*
 * Parses a UTF-16 vault text by recursive descent over a single position that every helper
 * advances: read() drives readCategories(), which reads each category's entries through
 * readEntries() and readEntry(), and all three share readSequence() for the braces, brackets and
 * commas. A failure anywhere returns false up the chain, so read() yields none. The text must
 * outlive the reader, since entry strings may be views of it.
 */
#include "core/vault/vault_text_reader.h"

#include "core/text/json_string.h"

#include <QHash>
#include <iterator>

namespace {

constexpr char16_t kReaderByteOrderMark = 0xFEFF;

bool isSpaceBetweenTokens(char16_t character)
{
    return character == u' ' || character == u'\t' || character == u'\n' || character == u'\r';
}

} // namespace

std::optional<QList<VaultCategory>> VaultTextReader::read()
{
    // A byte-order mark is skipped only at the very start, before any space.
    if (peek() == kReaderByteOrderMark)
        ++m_position;
    QList<VaultCategory> categories;
    skipSpace();
    if (!readCategories(categories))
        return std::nullopt;
    skipSpace();
    // Rejects text after the top-level object, such as a second object.
    if (!atEnd())
        return std::nullopt;
    return categories;
}

bool VaultTextReader::readCategories(QList<VaultCategory>& categories)
{
    // Maps each category name to its first index. For {"a":[{"t":"x"}],"a":[]} the second "a"
    // overwrites the entries at index 0, leaving one category with no entries.
    QHash<QString, qsizetype> indexByName;
    return readSequence(u'{', u'}', [&] {
        std::optional<QString> name = readMemberName();
        QList<VaultEntry> entries;
        // The entries are read even for a repeated name, so a damaged earlier value still fails
        // the whole read.
        if (!name || !readEntries(entries))
            return false;
        const auto known = indexByName.constFind(*name);
        if (known != indexByName.cend()) {
            categories[*known].entries = std::move(entries);
        } else {
            indexByName.insert(*name, categories.size());
            categories.append(VaultCategory{std::move(*name), std::move(entries)});
        }
        return true;
    });
}

bool VaultTextReader::readEntries(QList<VaultEntry>& entries)
{
    // One builder serves every entry of the array; take() empties it for the next one.
    VaultEntry::Builder builder;
    return readSequence(u'[', u']', [&] {
        if (!readEntry(builder))
            return false;
        entries.append(builder.take());
        return true;
    });
}

bool VaultTextReader::readEntry(VaultEntry::Builder& builder)
{
    return readSequence(u'{', u'}', [&] {
        const std::optional<QStringView> name = readEntryString(builder);
        const std::optional<QStringView> value = name && takeColon() ? readEntryString(builder) : std::nullopt;
        if (!value)
            return false;
        builder.add(*name, *value);
        return true;
    });
}

// Empty sequences close at once. After a comma, an element is required, so {"a":[],} fails when
// readMemberName() meets the closing brace.
template <typename ReadElement>
bool VaultTextReader::readSequence(char16_t open, char16_t close, ReadElement readElement)
{
    if (!take(open))
        return false;
    skipSpace();
    if (take(close))
        return true;
    do {
        skipSpace();
        if (!readElement())
            return false;
        skipSpace();
    } while (take(u','));
    return take(close);
}

std::optional<QString> VaultTextReader::readMemberName()
{
    std::optional<QString> name = JsonString::read(m_text, m_position);
    if (!name || !takeColon())
        return std::nullopt;
    return name;
}

std::optional<QStringView> VaultTextReader::readEntryString(VaultEntry::Builder& builder)
{
    QString decoded;
    // When `decoded` is filled, it is handed to builder.keep(), whose returned view is used. A
    // view of this local copy would be left dangling on return.
    const std::optional<QStringView> string = JsonString::read(m_text, m_position, decoded);
    if (string && !decoded.isNull())
        return builder.keep(std::move(decoded));
    return string;
}

bool VaultTextReader::takeColon()
{
    skipSpace();
    if (!take(u':'))
        return false;
    skipSpace();
    return true;
}

void VaultTextReader::skipSpace()
{
    while (!atEnd() && isSpaceBetweenTokens(peek()))
        ++m_position;
}

bool VaultTextReader::take(char16_t character)
{
    // peek() returns 0 at the end, so the atEnd() check keeps a target of 0 from matching past the
    // text.
    if (peek() != character || atEnd())
        return false;
    ++m_position;
    return true;
}
