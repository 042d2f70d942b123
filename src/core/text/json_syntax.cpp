#include "core/text/json_syntax.h"

#include "core/text/json_string.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>
#include <vector>

namespace {

bool isDigit(char16_t character)
{
    return character >= u'0' && character <= u'9';
}

class Reader
{
public:
    explicit Reader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_position == m_text.size(); }

    bool take(char16_t character)
    {
        if (atEnd() || m_text[m_position] != character)
            return false;
        ++m_position;
        return true;
    }

    void skipSpace()
    {
        while (take(u' ') || take(u'\t') || take(u'\n') || take(u'\r')) {
        }
    }

    // A name and its colon, after the brace or the comma that leads to it.
    bool memberName()
    {
        skipSpace();
        if (!JsonString::skip(m_text, m_position))
            return false;
        skipSpace();
        return take(u':');
    }

    bool scalar()
    {
        if (atEnd())
            return false;
        switch (m_text[m_position].unicode()) {
        case u'"':
            return JsonString::skip(m_text, m_position);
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

    bool atDigit() const { return !atEnd() && isDigit(m_text[m_position].unicode()); }

    bool digits()
    {
        if (!atDigit())
            return false;
        while (atDigit())
            ++m_position;
        return true;
    }

    // The library reads a number as a double when it is no 64-bit integer, and refuses one too
    // large for a double.
    bool number()
    {
        const qsizetype begin = m_position;
        take(u'-');
        const qsizetype integerBegin = m_position;
        if (!take(u'0') && !digits())
            return false;
        const qsizetype integerEnd = m_position;
        if (take(u'.') && !digits())
            return false;
        const qsizetype fractionEnd = m_position;
        qint64 exponent = 0;
        if (take(u'e') || take(u'E')) {
            const bool negative = !take(u'+') && take(u'-');
            if (!atDigit())
                return false;
            for (; atDigit(); ++m_position)
                exponent = std::min<qint64>(exponent * 10 + (m_text[m_position].unicode() - u'0'), kLargeExponent);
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
    bool isFinite(qsizetype begin, qsizetype integerBegin, qsizetype integerEnd, qsizetype fractionEnd,
                  qint64 exponent) const
    {
        qsizetype first = integerBegin;
        while (first != fractionEnd && (m_text[first] == u'0' || m_text[first] == u'.'))
            ++first;
        if (first == fractionEnd)
            return true;
        const qint64 power = exponent + (first < integerEnd ? integerEnd - first - 1 : integerEnd - first);
        if (power != std::numeric_limits<double>::max_exponent10)
            return power < std::numeric_limits<double>::max_exponent10;
        const QByteArray digits = m_text.sliced(begin, m_position - begin).toLatin1();
        double value = 0;
        return std::from_chars(digits.begin(), digits.end(), value).ec == std::errc();
    }

    QStringView m_text;
    qsizetype m_position = 0;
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
