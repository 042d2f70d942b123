#include "core/text/json_string.h"

#include "core/text/hex_digit.h"

#include <QStringDecoder>
#include <QStringEncoder>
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

bool isSurrogate(char16_t character)
{
    return (character & 0xF800) == 0xD800;
}

// The first character from `begin` on that a JSON string cannot hold as itself (a quotation mark,
// a backslash or a control character), or with `surrogates` the first surrogate too, or `end`.
// Every string of a stored or imported vault passes through here, so eight characters are looked at
// in one step where the processor allows.
template <bool surrogates> const char16_t* firstToLookAt(const char16_t* begin, const char16_t* end)
{
#ifdef __SSE2__
    const __m128i quotes = _mm_set1_epi16(u'"');
    const __m128i backslashes = _mm_set1_epi16(u'\\');
    // A character below 0x20 has no bit set above the lowest five.
    const __m128i aboveControls = _mm_set1_epi16(short(0xFFE0));
    const __m128i zero = _mm_setzero_si128();
    const __m128i surrogateBits = _mm_set1_epi16(short(0xF800));
    const __m128i surrogate = _mm_set1_epi16(short(0xD800));
    for (; end - begin >= 8; begin += 8) {
        const __m128i characters = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
        __m128i found =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(characters, quotes), _mm_cmpeq_epi16(characters, backslashes)),
                         _mm_cmpeq_epi16(_mm_and_si128(characters, aboveControls), zero));
        if constexpr (surrogates)
            found = _mm_or_si128(found, _mm_cmpeq_epi16(_mm_and_si128(characters, surrogateBits), surrogate));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(found));
        if (mask != 0)
            return begin + std::countr_zero(mask) / 2;
    }
#endif
    while (begin != end && !needsEscape(*begin) && !(surrogates && isSurrogate(*begin)))
        ++begin;
    return begin;
}

const char16_t* firstToEscape(const char16_t* begin, const char16_t* end)
{
    return firstToLookAt<false>(begin, end);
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
        const int nibble = hexDigitValue(text.at(position++).unicode());
        if (nibble < 0)
            return std::nullopt;
        value = char16_t(value << 4 | nibble);
    }
    return value;
}

// The escape after a backslash; `position` is just past the backslash. What it stands for is
// appended to `out`, if given.
bool readEscape(QStringView text, qsizetype& position, QString* out)
{
    const auto append = [out](char16_t character) {
        if (out)
            out->append(QChar(character));
    };
    if (position >= text.size())
        return false;
    const char16_t escaped = text.at(position++).unicode();
    if (escaped == u'/') {
        append(u'/');
        return true;
    }
    for (const ShortEscape& known : kShortEscapes) {
        if (known.letter == escaped) {
            append(known.character);
            return true;
        }
    }
    if (escaped != u'u')
        return false;

    const std::optional<char16_t> unit = readHexQuad(text, position);
    if (!unit || QChar::isLowSurrogate(*unit))
        return false;
    append(*unit);
    if (!QChar::isHighSurrogate(*unit))
        return true;
    if (!text.sliced(position).startsWith(u"\\u"))
        return false;
    position += 2;
    const std::optional<char16_t> low = readHexQuad(text, position);
    if (!low || !QChar::isLowSurrogate(*low))
        return false;
    append(*low);
    return true;
}

// A surrogate that is not half of a pair is written as U+FFFD, the character every UTF-8 encoder
// of this app puts in its place: the text then reads the same from every copy of the document,
// whether it went to UTF-8 through Qt, the JSON library or the vault's own writer.
void appendUtf16(QString& text, QStringView value)
{
    const char16_t* run = value.utf16();
    const char16_t* const end = run + value.size();
    const char16_t* special = firstToLookAt<true>(run, end);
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
        run = special + 1;
        if (!isSurrogate(*special))
            text.append(escapeOf(*special, escape));
        else if (QChar::isHighSurrogate(*special) && run != end && QChar::isLowSurrogate(*run))
            text.append(QStringView(special, ++run));
        else
            text.append(QChar(QChar::ReplacementCharacter));
        special = firstToLookAt<true>(run, end);
    }
    text.append(QStringView(run, end));
    text.append(u'"');
}

bool isPlainAscii(uchar byte)
{
    return byte < 0x80 && !needsEscape(byte);
}

#ifdef __SSE2__
// Widens the eight or sixteen bytes in `bytes` (the low ones for eight) to `out`; a bit for each
// that is not plain ASCII. As signed bytes, those of characters beyond ASCII are below the space.
unsigned widenAscii(__m128i bytes, char16_t* out, int count)
{
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
    if (count == 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
    const __m128i found = _mm_or_si128(
        _mm_cmplt_epi8(bytes, _mm_set1_epi8(' ')),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
    return static_cast<unsigned>(_mm_movemask_epi8(found)) & ((1u << count) - 1);
}
#endif

// Widens the ASCII at the start of the `size` bytes at `bytes` into `out` up to the first byte that
// is not ASCII or that JSON escapes; how many bytes that is. Sixteen or eight bytes are looked at in
// one step where the processor allows, the last step overlapping the one before it rather than
// going on byte by byte; `out` has room for `size` units.
qsizetype widenPlainAscii(const uchar* bytes, qsizetype size, char16_t* out)
{
    qsizetype done = 0;
#ifdef __SSE2__
    const int step = size >= 16 ? 16 : 8;
    const auto load = [&](qsizetype at) {
        return step == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at))
                          : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + at));
    };
    if (size >= step) {
        for (; size - done >= step; done += step) {
            if (const unsigned found = widenAscii(load(done), out + done, step))
                return done + std::countr_zero(found);
        }
        if (done == size)
            return size;
        // The bytes before `done` are known to be plain, so what is found lies after them.
        const qsizetype last = size - step;
        const unsigned found = widenAscii(load(last), out + last, step);
        return found ? last + std::countr_zero(found) : size;
    }
#endif
    for (; done < size && isPlainAscii(bytes[done]); ++done)
        out[done] = bytes[done];
    return done;
}

// Decodes the UTF-8 from `begin` on into `out` while it holds characters that a JSON string holds
// as themselves; the first byte where that ends, at a character to escape or at bytes that are not
// UTF-8, or `end`. `out` has room for a unit per byte.
const uchar* decodePlainUtf8(const uchar* begin, const uchar* end, char16_t*& out)
{
    for (;;) {
        const qsizetype plain = widenPlainAscii(begin, end - begin, out);
        begin += plain;
        out += plain;
        if (begin == end || *begin < 0x80)
            return begin;
        // A lead byte, its payload bits and its continuation bytes; C0, C1 and F5 on never lead.
        const uchar lead = *begin;
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (lead < 0xC2 || lead > 0xF4 || end - begin < length)
            return begin;
        char32_t character = lead & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            if ((begin[i] & 0xC0) != 0x80)
                return begin;
            character = character << 6 | (begin[i] & 0x3F);
        }
        // Overlong forms, surrogates and what lies past the last code point are not UTF-8.
        if ((length == 3 && (character < 0x800 || QChar::isSurrogate(character))) ||
            (length == 4 && (character < 0x10000 || character > QChar::LastValidCodePoint)))
            return begin;
        if (QChar::requiresSurrogates(character)) {
            *out++ = QChar::highSurrogate(character);
            *out++ = QChar::lowSurrogate(character);
        } else {
            *out++ = char16_t(character);
        }
        begin += length;
    }
}

// UTF-8 is decoded straight into place, and looked at for escapes in the same step: few texts hold
// a character to escape, and one that does is escaped from a copy.
void appendUtf8(QString& text, QByteArrayView value)
{
    const qsizetype at = text.size();
    // UTF-8 never takes fewer bytes than UTF-16 takes units.
    text.resize(at + value.size() + 2);
    char16_t* out = reinterpret_cast<char16_t*>(text.data()) + at;
    *out++ = u'"';
    const auto* const begin = reinterpret_cast<const uchar*>(value.data());
    if (decodePlainUtf8(begin, begin + value.size(), out) == begin + value.size()) {
        *out++ = u'"';
        text.truncate(out - reinterpret_cast<const char16_t*>(text.constData()));
        return;
    }
    text.truncate(at);
    appendUtf16(text, JsonString::textOf(value));
}

} // namespace

namespace JsonString {

void append(QString& text, QAnyStringView value)
{
    value.visit([&](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QStringView>)
            appendUtf16(text, view);
        else if constexpr (std::is_same_v<View, QLatin1StringView>)
            appendUtf16(text, QString(view));
        else
            appendUtf8(text, QByteArrayView(view.data(), view.size()));
    });
}

std::optional<QString> read(QStringView text, qsizetype& position)
{
    QString decoded;
    const std::optional<QStringView> string = read(text, position, decoded);
    if (!string)
        return std::nullopt;
    return decoded.isNull() ? string->toString() : decoded;
}

std::optional<QStringView> read(QStringView text, qsizetype& position, QString& decoded)
{
    decoded.clear();
    if (position >= text.size() || text.at(position) != u'"')
        return std::nullopt;
    const qsizetype start = ++position;
    // Most strings hold no escape and are taken as one piece.
    const char16_t* const characters = text.utf16();
    position = firstToEscape(characters + start, characters + text.size()) - characters;
    if (position < text.size() && characters[position] == u'"')
        return text.sliced(start, position++ - start);

    decoded = text.sliced(start, position - start).toString();
    while (position < text.size()) {
        const char16_t character = text.at(position++).unicode();
        if (character < 0x20)
            return std::nullopt;
        if (character == u'"')
            return QStringView(decoded);
        if (character != u'\\')
            decoded.append(QChar(character));
        else if (!readEscape(text, position, &decoded))
            return std::nullopt;
    }
    return std::nullopt;
}

bool skip(QStringView text, qsizetype& position)
{
    if (position >= text.size() || text.at(position) != u'"')
        return false;
    ++position;
    const char16_t* const characters = text.utf16();
    for (;;) {
        position = firstToEscape(characters + position, characters + text.size()) - characters;
        if (position >= text.size())
            return false;
        const char16_t character = characters[position++];
        if (character == u'"')
            return true;
        if (character < 0x20 || !readEscape(text, position, nullptr))
            return false;
    }
}

std::string utf8Of(QStringView text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    std::string utf8(size_t(encoder.requiredSpace(text.size())), '\0');
    const char* end = encoder.appendToBuffer(utf8.data(), text);
    utf8.resize(size_t(end - utf8.data()));
    return utf8;
}

QString textOf(QByteArrayView utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(utf8);
}

} // namespace JsonString
