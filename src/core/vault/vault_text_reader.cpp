#include "core/vault/vault_text_reader.h"

#include <QHash>

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

bool isJsonSpace(char16_t character)
{
    return character == u' ' || character == u'\t' || character == u'\n' || character == u'\r';
}

// Every entry repeats the same few member names; sharing one string for each saves an allocation
// per member.
QString memberName(QString name)
{
    for (const QString* known : {&VaultEntry::kTitle, &VaultEntry::kPassword, &VaultEntry::kDescription,
                                 &VaultEntry::kUpdatedTime, &VaultEntry::kTotpId}) {
        if (name == *known)
            return *known;
    }
    return name;
}

} // namespace

std::optional<QList<VaultCategory>> VaultTextReader::read()
{
    if (peek() == kByteOrderMark)
        ++m_position;
    QList<VaultCategory> categories;
    skipSpace();
    if (!readCategories(categories))
        return std::nullopt;
    skipSpace();
    if (!atEnd())
        return std::nullopt;
    return categories;
}

bool VaultTextReader::readCategories(QList<VaultCategory>& categories)
{
    if (!take(u'{'))
        return false;
    skipSpace();
    if (take(u'}'))
        return true;

    QHash<QString, qsizetype> indexByName;
    do {
        skipSpace();
        std::optional<QString> name = readString();
        if (!name)
            return false;
        skipSpace();
        if (!take(u':'))
            return false;
        skipSpace();
        QList<VaultEntry> entries;
        if (!readEntries(entries))
            return false;

        const auto known = indexByName.constFind(*name);
        if (known != indexByName.cend()) {
            categories[*known].entries = std::move(entries);
        } else {
            indexByName.insert(*name, categories.size());
            categories.append(VaultCategory{std::move(*name), std::move(entries)});
        }
        skipSpace();
    } while (take(u','));
    return take(u'}');
}

bool VaultTextReader::readEntries(QList<VaultEntry>& entries)
{
    if (!take(u'['))
        return false;
    skipSpace();
    if (take(u']'))
        return true;
    do {
        skipSpace();
        VaultEntry entry;
        if (!readEntry(entry))
            return false;
        entries.append(std::move(entry));
        skipSpace();
    } while (take(u','));
    return take(u']');
}

bool VaultTextReader::readEntry(VaultEntry& entry)
{
    if (!take(u'{'))
        return false;
    skipSpace();
    if (take(u'}'))
        return true;
    do {
        skipSpace();
        std::optional<QString> name = readString();
        if (!name)
            return false;
        skipSpace();
        if (!take(u':'))
            return false;
        skipSpace();
        std::optional<QString> value = readString();
        if (!value)
            return false;
        entry.setValue(memberName(std::move(*name)), *value);
        skipSpace();
    } while (take(u','));
    return take(u'}');
}

std::optional<QString> VaultTextReader::readString()
{
    if (!take(u'"'))
        return std::nullopt;
    const qsizetype start = m_position;
    // Most strings hold no escape and are taken as one piece.
    while (!atEnd()) {
        const char16_t character = peek();
        if (character == u'"') {
            QString plain = m_text.sliced(start, m_position - start).toString();
            ++m_position;
            return plain;
        }
        if (character == u'\\' || character < 0x20)
            break;
        ++m_position;
    }

    QString text = m_text.sliced(start, m_position - start).toString();
    while (!atEnd()) {
        const char16_t character = peek();
        if (character < 0x20)
            return std::nullopt;
        ++m_position;
        if (character == u'"')
            return text;
        if (character != u'\\')
            text.append(QChar(character));
        else if (!readEscape(text))
            return std::nullopt;
    }
    return std::nullopt;
}

bool VaultTextReader::readEscape(QString& out)
{
    if (atEnd())
        return false;
    const char16_t escaped = peek();
    ++m_position;
    switch (escaped) {
    case u'"':
        out.append(u'"');
        return true;
    case u'\\':
        out.append(u'\\');
        return true;
    case u'/':
        out.append(u'/');
        return true;
    case u'b':
        out.append(u'\b');
        return true;
    case u'f':
        out.append(u'\f');
        return true;
    case u'n':
        out.append(u'\n');
        return true;
    case u'r':
        out.append(u'\r');
        return true;
    case u't':
        out.append(u'\t');
        return true;
    case u'u':
        break;
    default:
        return false;
    }

    const std::optional<char16_t> unit = readHexQuad();
    if (!unit || QChar::isLowSurrogate(*unit))
        return false;
    out.append(QChar(*unit));
    if (!QChar::isHighSurrogate(*unit))
        return true;
    if (!take(u'\\') || !take(u'u'))
        return false;
    const std::optional<char16_t> low = readHexQuad();
    if (!low || !QChar::isLowSurrogate(*low))
        return false;
    out.append(QChar(*low));
    return true;
}

std::optional<char16_t> VaultTextReader::readHexQuad()
{
    if (m_text.size() - m_position < 4)
        return std::nullopt;
    char16_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const char16_t digit = peek();
        ++m_position;
        int nibble = -1;
        if (digit >= u'0' && digit <= u'9')
            nibble = digit - u'0';
        else if (digit >= u'a' && digit <= u'f')
            nibble = digit - u'a' + 10;
        else if (digit >= u'A' && digit <= u'F')
            nibble = digit - u'A' + 10;
        if (nibble < 0)
            return std::nullopt;
        value = char16_t(value << 4 | nibble);
    }
    return value;
}

void VaultTextReader::skipSpace()
{
    while (!atEnd() && isJsonSpace(peek()))
        ++m_position;
}

bool VaultTextReader::take(char16_t character)
{
    if (peek() != character || atEnd())
        return false;
    ++m_position;
    return true;
}
