#include "core/text/json_string.h"

#include <QStringDecoder>
#include <algorithm>
#include <bit>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool needsEscape(char16_t character)
{
    return (character < 0x20) | (character == u'"') | (character == u'\\');
}

// The first character from `begin` on that a JSON string cannot hold as itself (a quotation mark,
// a backslash or a control character), or `end`. Every string of a stored or imported vault passes
// through here, so eight characters are looked at in one step where the processor allows.
const char16_t* firstToEscape(const char16_t* begin, const char16_t* end)
{
#ifdef __SSE2__
    const __m128i quotes = _mm_set1_epi16(u'"');
    const __m128i backslashes = _mm_set1_epi16(u'\\');
    // A character below 0x20 has no bit set above the lowest five.
    const __m128i aboveControls = _mm_set1_epi16(short(0xFFE0));
    const __m128i zero = _mm_setzero_si128();
    for (; end - begin >= 8; begin += 8) {
        const __m128i characters = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
        const __m128i found =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(characters, quotes), _mm_cmpeq_epi16(characters, backslashes)),
                         _mm_cmpeq_epi16(_mm_and_si128(characters, aboveControls), zero));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(found));
        if (mask != 0)
            return begin + std::countr_zero(mask) / 2;
    }
#endif
    while (begin != end && !needsEscape(*begin))
        ++begin;
    return begin;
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
    const char16_t* run = value.utf16();
    const char16_t* const end = run + value.size();
    const char16_t* special = firstToEscape(run, end);
    if (special == end) {
        // One step for the whole string: most hold nothing to escape.
        const qsizetype at = text.size();
        text.resize(at + value.size() + 2);
        char16_t* out = reinterpret_cast<char16_t*>(text.data()) + at;
        *out = u'"';
        std::copy_n(run, value.size(), out + 1);
        out[value.size() + 1] = u'"';
        return;
    }
    text.append(u'"');
    char16_t escape[6] = {};
    while (special != end) {
        text.append(QStringView(run, special));
        text.append(escapeOf(*special, escape));
        run = special + 1;
        special = firstToEscape(run, end);
    }
    text.append(QStringView(run, end));
    text.append(u'"');
}

std::optional<QString> read(QStringView text, qsizetype& position)
{
    if (position >= text.size() || text.at(position) != u'"')
        return std::nullopt;
    const qsizetype start = ++position;
    // Most strings hold no escape and are taken as one piece.
    const char16_t* const characters = text.utf16();
    position = firstToEscape(characters + start, characters + text.size()) - characters;
    if (position < text.size() && characters[position] == u'"')
        return text.sliced(start, position++ - start).toString();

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

QString textOf(const std::string& utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

} // namespace JsonString
