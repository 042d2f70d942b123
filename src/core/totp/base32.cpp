/*
 * Decodes and encodes Base32 secrets with the RFC 4648 alphabet, writing no padding. Every
 * decoding path goes through withAsciiRules. ASCII input is scanned in place, where scanAscii
 * trims ASCII space, skips spaces, hyphens and equals signs, and maps both letter cases. Other
 * input is first turned into cleaned(), scanned, then overwritten with zeros. isValid only scans;
 * decode and decodeInto pack the 5-bit values into bytes with decodeAscii and turn an empty or
 * invalid scan into a FormatError.
 */
#include "core/totp/base32.h"

#include "core/text/format_error.h"
#include "core/text/text_trim.h"

#include <QLatin1StringView>
#include <QUtf8StringView>
#include <array>
#include <utility>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr int kBitsPerCharacter = 5;

// 5-bit value of each ASCII character, or -1. Lower-case letters map like their upper-case forms,
// which spares the upper-casing of ASCII text.
constexpr std::array<signed char, 128> kValues = [] {
    std::array<signed char, 128> values{};
    values.fill(-1);
    for (int index = 0; index < 32; ++index) {
        const auto character = static_cast<unsigned char>(kAlphabet[index]);
        values[character] = static_cast<signed char>(index);
        // Digits get no second entry. For example, "q" and "Q" both map to 16.
        if (character >= 'A' && character <= 'Z')
            values[character - 'A' + 'a'] = static_cast<signed char>(index);
    }
    return values;
}();

// Empty means only skipped characters remained, as in "= -". Both failures become a FormatError in
// the decoders.
enum class Scan { Valid, Empty, InvalidCharacter };

char32_t codeUnit(QChar character)
{
    return character.unicode();
}

char32_t codeUnit(QLatin1Char character)
{
    return static_cast<unsigned char>(character.toLatin1());
}

char32_t codeUnit(char character)
{
    return static_cast<unsigned char>(character);
}

template <typename View> bool isAscii(View text)
{
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (codeUnit(text[index]) >= 0x80)
            return false;
    }
    return true;
}

bool isAsciiSpace(char32_t character)
{
    // These count as space only at either end. Inside the text only the space itself is skipped,
    // so an inner tab is an invalid character.
    return character == u' ' || (character >= 0x09 && character <= 0x0D);
}

// Feeds the 5-bit value of every character of the cleaned text to `take`. For ASCII text the
// cleaning happens on the fly, without a copy of the secret.
template <typename View, typename Take> Scan scanAscii(View text, Take&& take)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isAsciiSpace(codeUnit(text[begin])))
        ++begin;
    while (end > begin && isAsciiSpace(codeUnit(text[end - 1])))
        --end;
    bool any = false;
    for (qsizetype index = begin; index < end; ++index) {
        const char32_t character = codeUnit(text[index]);
        // Separators do not set `any`, so text made only of them scans as Empty.
        if (character == u' ' || character == u'-' || character == u'=')
            continue;
        any = true;
        // Code units above 127, which cleaned non-ASCII text can still hold, fall outside the
        // table and count as invalid.
        const int value = character < kValues.size() ? kValues[character] : -1;
        if (value < 0)
            return Scan::InvalidCharacter;
        take(value);
    }
    return any ? Scan::Valid : Scan::Empty;
}

// Runs `body` on a text whose cleaning needs ASCII rules only: the text itself when it is ASCII,
// else its fully cleaned form, since Unicode upper-casing can turn one character into alphabet
// letters ("ß" becomes "SS").
template <typename Body> auto withAsciiRules(QAnyStringView text, Body&& body)
{
    return text.visit([&](auto view) {
        if (isAscii(view))
            return body(view);
        // cleaned() trims Unicode space and U+FEFF and upper-cases the text. Its copy holds the
        // secret, so it is zeroed once the body has run.
        QString cleanedText = Base32::cleaned(text);
        auto result = body(QStringView(cleanedText));
        cleanedText.fill(QChar(u'\0'));
        return result;
    });
}

qsizetype maxDecodedSize(qsizetype characters)
{
    // This is an upper bound, since separators count as characters too. Eight characters give 5
    // bytes; two give 1.
    return characters * kBitsPerCharacter / 8;
}

// Writes the bytes of the cleaned text to `out`, which has room for maxDecodedSize(text.size()).
template <typename View> std::pair<Scan, qsizetype> decodeAscii(View text, char* out)
{
    char* cursor = out;
    quint32 buffer = 0;
    int bits = 0;
    const Scan scan = scanAscii(text, [&](int value) {
        // For example, "MY" gives the values 12 and 24. After the second, the buffer holds 408 in
        // 10 bits, so 408 >> 2 = 102 ("f") is written and 2 bits stay.
        buffer = (buffer << kBitsPerCharacter) | static_cast<quint32>(value);
        bits += kBitsPerCharacter;
        if (bits >= 8) {
            bits -= 8;
            *cursor++ = static_cast<char>(buffer >> bits);
            // Only the bits not yet written are kept, so the buffer never exceeds 12 bits.
            buffer &= (1u << bits) - 1;
        }
    });
    // Fewer than 8 trailing bits form no byte and are dropped.
    return {scan, cursor - out};
}

void throwUnlessValid(Scan scan)
{
    if (scan == Scan::Empty)
        throw FormatError("Empty Base32 secret");
    if (scan == Scan::InvalidCharacter)
        throw FormatError("Invalid Base32 character");
}

} // namespace

QString Base32::cleaned(QAnyStringView text)
{
    const QString whole = text.toString();
    QString result = TextTrim::trimmed(whole).toString().toUpper();
    result.remove(u' ');
    result.remove(u'-');
    result.remove(u'=');
    return result;
}

bool Base32::isValid(QAnyStringView text)
{
    return withAsciiRules(text, [](auto view) { return scanAscii(view, [](int) {}) == Scan::Valid; });
}

SecretBuffer Base32::decode(QAnyStringView text)
{
    auto [scan, bytes] = withAsciiRules(text, [](auto view) {
        // The buffer is sized for the upper bound, then cut to the bytes actually written.
        SecretBuffer out(maxDecodedSize(view.size()));
        const auto [result, size] = decodeAscii(view, out.data());
        out.truncate(size);
        return std::pair<Scan, SecretBuffer>(result, std::move(out));
    });
    // The cleaned copy, if there was one, is already zeroed when this throws.
    throwUnlessValid(scan);
    return std::move(bytes);
}

qsizetype Base32::decodeInto(QAnyStringView text, char* out, qsizetype capacity)
{
    const auto [scan, size] = withAsciiRules(text, [&](auto view) {
        // The bound counts separators, so "MY======" needs a capacity of 5 though it yields 1
        // byte. No scan runs in this case, so -1 comes back even for text that would be invalid.
        if (maxDecodedSize(view.size()) > capacity)
            return std::pair<Scan, qsizetype>(Scan::Valid, -1);
        return decodeAscii(view, out);
    });
    throwUnlessValid(scan);
    return size;
}

QString Base32::encode(QByteArrayView bytes)
{
    // The length is ceil(8n / 5): 1 byte gives 2 characters and 5 bytes give 8. No "=" padding is
    // added.
    QString text((bytes.size() * 8 + kBitsPerCharacter - 1) / kBitsPerCharacter, Qt::Uninitialized);
    QChar* cursor = text.data();
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        buffer = (buffer << 8) | static_cast<unsigned char>(byte);
        bits += 8;
        while (bits >= kBitsPerCharacter) {
            bits -= kBitsPerCharacter;
            *cursor++ = QLatin1Char(kAlphabet[(buffer >> bits) & 0x1F]);
        }
        // Fewer than 5 unwritten bits remain here.
        buffer &= (1u << bits) - 1;
    }
    if (bits > 0)
        *cursor++ = QLatin1Char(kAlphabet[(buffer << (kBitsPerCharacter - bits)) & 0x1F]);
    return text;
}
