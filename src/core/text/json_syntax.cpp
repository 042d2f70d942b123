#include "core/text/json_syntax.h"

#include "core/text/hex_digit.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool isDigit(char16_t character)
{
    return character >= u'0' && character <= u'9';
}

bool isHighSurrogate(int unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(int unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

class Reader
{
public:
    explicit Reader(QStringView text) : m_at(text.utf16()), m_end(text.utf16() + text.size()) {}

    bool atEnd() const { return m_at == m_end; }

    bool take(char16_t character)
    {
        if (atEnd() || *m_at != character)
            return false;
        ++m_at;
        return true;
    }

    void skipSpace()
    {
        while (!atEnd() && (*m_at == u' ' || *m_at == u'\t' || *m_at == u'\n' || *m_at == u'\r'))
            ++m_at;
    }

    // A name and its colon, after the brace or the comma that leads to it.
    bool memberName()
    {
        skipSpace();
        if (!string())
            return false;
        skipSpace();
        return take(u':');
    }

    bool scalar()
    {
        if (atEnd())
            return false;
        switch (*m_at) {
        case u'"':
            return string();
        case u't':
            return word(u"true");
        case u'f':
            return word(u"false");
        case u'n':
            return word(u"null");
        default:
            return number();
        }
    }

private:
    bool word(std::u16string_view expected)
    {
        for (const char16_t character : expected) {
            if (!take(character))
                return false;
        }
        return true;
    }

    bool digits()
    {
        if (atEnd() || !isDigit(*m_at))
            return false;
        while (!atEnd() && isDigit(*m_at))
            ++m_at;
        return true;
    }

    // The library reads a number as a double when it is no 64-bit integer, and refuses one too
    // large for a double.
    bool number()
    {
        const char16_t* begin = m_at;
        take(u'-');
        const char16_t* integerBegin = m_at;
        if (!take(u'0') && !digits())
            return false;
        const char16_t* integerEnd = m_at;
        const char16_t* fractionEnd = m_at;
        if (take(u'.')) {
            if (!digits())
                return false;
            fractionEnd = m_at;
        }
        qint64 exponent = 0;
        if (take(u'e') || take(u'E')) {
            const bool negative = !take(u'+') && take(u'-');
            if (atEnd() || !isDigit(*m_at))
                return false;
            for (; !atEnd() && isDigit(*m_at); ++m_at)
                exponent = std::min<qint64>(exponent * 10 + (*m_at - u'0'), kLargeExponent);
            if (negative)
                exponent = -exponent;
        }
        return isFinite(begin, integerBegin, integerEnd, fractionEnd, exponent);
    }

    // Far beyond any double, yet far from overflowing the sums below.
    static constexpr qint64 kLargeExponent = qint64(1) << 40;

    // Whether the number from `begin` to the reading's place is a finite double. Its first digit
    // other than 0 tells its power of ten; only a number of the largest power a double reaches is
    // read digit by digit.
    bool isFinite(const char16_t* begin, const char16_t* integerBegin, const char16_t* integerEnd,
                  const char16_t* fractionEnd, qint64 exponent) const
    {
        const char16_t* first = integerBegin;
        while (first != fractionEnd && (*first == u'0' || *first == u'.'))
            ++first;
        if (first == fractionEnd)
            return true;
        const qint64 power = exponent + (first < integerEnd ? integerEnd - first - 1 : integerEnd - first);
        if (power != std::numeric_limits<double>::max_exponent10)
            return power < std::numeric_limits<double>::max_exponent10;
        std::string digits(begin, m_at);
        double value = 0;
        return std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc();
    }

    // The unit of four hex digits after "\u", or -1.
    int escapedUnit()
    {
        int unit = 0;
        for (int digit = 0; digit < 4; ++digit) {
            const int value = atEnd() ? -1 : hexDigitValue(*m_at++);
            if (value < 0)
                return -1;
            unit = unit * 16 + value;
        }
        return unit;
    }

    // The library joins an escaped pair of surrogates into one character and takes neither half
    // alone.
    bool unicodeEscape()
    {
        const int unit = escapedUnit();
        if (isHighSurrogate(unit))
            return take(u'\\') && take(u'u') && isLowSurrogate(escapedUnit());
        return unit >= 0 && !isLowSurrogate(unit);
    }

    bool string()
    {
        if (!take(u'"'))
            return false;
        while (!atEnd()) {
            const char16_t character = *m_at++;
            if (character == u'"')
                return true;
            if (character < 0x20)
                return false;
            if (character != u'\\')
                continue;
            if (atEnd())
                return false;
            switch (*m_at++) {
            case u'"':
            case u'\\':
            case u'/':
            case u'b':
            case u'f':
            case u'n':
            case u'r':
            case u't':
                break;
            case u'u':
                if (!unicodeEscape())
                    return false;
                break;
            default:
                return false;
            }
        }
        return false;
    }

    const char16_t* m_at;
    const char16_t* m_end;
};

} // namespace

bool JsonSyntax::accepts(QStringView text)
{
    Reader in(text);
    in.take(u'\uFEFF');
    // The objects and arrays the reading is inside, innermost last.
    std::vector<char16_t> open;
    for (;;) {
        in.skipSpace();
        if (in.take(u'{')) {
            in.skipSpace();
            if (!in.take(u'}')) {
                open.push_back(u'}');
                if (!in.memberName())
                    return false;
                continue;
            }
        } else if (in.take(u'[')) {
            in.skipSpace();
            if (!in.take(u']')) {
                open.push_back(u']');
                continue;
            }
        } else if (!in.scalar()) {
            return false;
        }
        // A value has ended: it may end the arrays and objects around it, and a comma leads to the
        // next value.
        for (;;) {
            in.skipSpace();
            if (open.empty())
                return in.atEnd();
            if (in.take(u',')) {
                if (open.back() == u'}' && !in.memberName())
                    return false;
                break;
            }
            if (!in.take(open.back()))
                return false;
            open.pop_back();
        }
    }
}
