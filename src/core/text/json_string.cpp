#include "core/text/json_string.h"

namespace {

bool needsEscape(char16_t character)
{
    return (character < 0x20) | (character == u'"') | (character == u'\\');
}

// Most texts need no escape and are appended as one piece.
bool containsCharacterToEscape(QStringView value)
{
    const char16_t* characters = value.utf16();
    bool found = false;
    for (qsizetype i = 0; i < value.size(); ++i)
        found |= needsEscape(characters[i]);
    return found;
}

// The characters that JSON escapes with a letter after the backslash, and their letters.
struct ShortEscape
{
    char16_t character;
    char16_t letter;
};
constexpr ShortEscape kShortEscapes[] = {
    {u'"', u'"'}, {u'\\', u'\\'}, {u'\b', u'b'}, {u'\f', u'f'}, {u'\n', u'n'}, {u'\r', u'r'}, {u'\t', u't'},
};

// The escape for a character that needsEscape(), written into `escape`.
QStringView escapeOf(char16_t character, char16_t (&escape)[6])
{
    static constexpr char16_t kHexDigits[] = u"0123456789abcdef";
    escape[0] = u'\\';
    for (const ShortEscape& known : kShortEscapes) {
        if (known.character == character) {
            escape[1] = known.letter;
            return QStringView(escape, 2);
        }
    }
    escape[1] = u'u';
    escape[2] = u'0';
    escape[3] = u'0';
    escape[4] = kHexDigits[character >> 4];
    escape[5] = kHexDigits[character & 0xF];
    return QStringView(escape, 6);
}

std::optional<char16_t> readHexQuad(QStringView text, qsizetype& position)
{
    if (text.size() - position < 4)
        return std::nullopt;
    char16_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const char16_t digit = text.at(position++).unicode();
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

// The escape after a backslash; `position` is just past the backslash.
bool readEscape(QStringView text, qsizetype& position, QString& out)
{
    if (position >= text.size())
        return false;
    const char16_t escaped = text.at(position++).unicode();
    if (escaped == u'/') {
        out.append(u'/');
        return true;
    }
    for (const ShortEscape& known : kShortEscapes) {
        if (known.letter == escaped) {
            out.append(QChar(known.character));
            return true;
        }
    }
    if (escaped != u'u')
        return false;

    const std::optional<char16_t> unit = readHexQuad(text, position);
    if (!unit || QChar::isLowSurrogate(*unit))
        return false;
    out.append(QChar(*unit));
    if (!QChar::isHighSurrogate(*unit))
        return true;
    if (!text.sliced(position).startsWith(u"\\u"))
        return false;
    position += 2;
    const std::optional<char16_t> low = readHexQuad(text, position);
    if (!low || !QChar::isLowSurrogate(*low))
        return false;
    out.append(QChar(*low));
    return true;
}

} // namespace

namespace JsonString {

void append(QString& text, QStringView value)
{
    text.append(u'"');
    if (!containsCharacterToEscape(value)) {
        text.append(value);
        text.append(u'"');
        return;
    }
    char16_t escape[6] = {};
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t character = value.at(i).unicode();
        if (!needsEscape(character))
            continue;
        text.append(value.sliced(runStart, i - runStart));
        text.append(escapeOf(character, escape));
        runStart = i + 1;
    }
    text.append(value.sliced(runStart));
    text.append(u'"');
}

std::optional<QString> read(QStringView text, qsizetype& position)
{
    if (position >= text.size() || text.at(position) != u'"')
        return std::nullopt;
    const qsizetype start = ++position;
    // Most strings hold no escape and are taken as one piece.
    while (position < text.size()) {
        const char16_t character = text.at(position).unicode();
        if (character == u'"')
            return text.sliced(start, position++ - start).toString();
        if (character == u'\\' || character < 0x20)
            break;
        ++position;
    }

    QString value = text.sliced(start, position - start).toString();
    while (position < text.size()) {
        const char16_t character = text.at(position++).unicode();
        if (character < 0x20)
            return std::nullopt;
        if (character == u'"')
            return value;
        if (character != u'\\')
            value.append(QChar(character));
        else if (!readEscape(text, position, value))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace JsonString
