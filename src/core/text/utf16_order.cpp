#include "core/text/utf16_order.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <type_traits>
#include <utility>

namespace {

// The units of a UTF-16 or Latin-1 text, one at a time.
template <typename Character> class Units
{
public:
    Units(const Character* begin, qsizetype size) : m_at(begin), m_end(begin + size) {}

    bool atEnd() const { return m_at == m_end; }
    char16_t next() { return char16_t(*m_at++); }

private:
    const Character* m_at;
    const Character* m_end;
};

// The UTF-16 units of a UTF-8 text, decoded a character at a time; the low surrogate of a
// character beyond U+FFFF waits for the next call. The texts compared here are well-formed, but a
// byte that starts no complete character still counts as one unit of U+FFFD, so that nothing is
// read past the end.
class Utf8Units
{
public:
    Utf8Units(const char* begin, qsizetype size) : m_at(reinterpret_cast<const uchar*>(begin)), m_end(m_at + size) {}

    bool atEnd() const { return m_pending == 0 && m_at == m_end; }

    char16_t next()
    {
        if (m_pending != 0)
            return std::exchange(m_pending, char16_t(0));
        const uchar lead = *m_at++;
        if (lead < 0x80)
            return lead;
        const int continuations = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        if (lead < 0xC0 || m_end - m_at < continuations)
            return QChar::ReplacementCharacter;
        char32_t character = lead & (0x3F >> continuations);
        for (int i = 0; i < continuations; ++i)
            character = character << 6 | (*m_at++ & 0x3F);
        if (!QChar::requiresSurrogates(character))
            return char16_t(character);
        m_pending = QChar::lowSurrogate(character);
        return QChar::highSurrogate(character);
    }

private:
    const uchar* m_at;
    const uchar* m_end;
    char16_t m_pending = 0;
};

template <typename Left, typename Right> int compareUnits(Left left, Right right)
{
    for (;;) {
        if (left.atEnd())
            return right.atEnd() ? 0 : -1;
        if (right.atEnd())
            return 1;
        const char16_t leftUnit = left.next();
        const char16_t rightUnit = right.next();
        if (leftUnit != rightUnit)
            return leftUnit < rightUnit ? -1 : 1;
    }
}

// Whether QAnyStringView::visit() hands the text over as UTF-8.
template <typename View>
constexpr bool isUtf8 = !std::is_same_v<View, QStringView> && !std::is_same_v<View, QLatin1StringView>;

// The units of a text as QAnyStringView::visit() hands it over.
template <typename View> auto unitsOf(View text)
{
    if constexpr (std::is_same_v<View, QStringView>)
        return Units<char16_t>(text.utf16(), text.size());
    else if constexpr (std::is_same_v<View, QLatin1StringView>)
        return Units<uchar>(reinterpret_cast<const uchar*>(text.data()), text.size());
    else
        return Utf8Units(reinterpret_cast<const char*>(text.data()), text.size());
}

// A call that depends on both views of the visit: clang checks a member call on the left view as
// soon as its kind is known, in the discarded branches too, and QUtf8StringView's `compare` is
// private.
int compareUtf16(QStringView left, QStringView right) noexcept
{
    return left.compare(right);
}

// Two UTF-8 texts part in the same character, as the bytes before are equal; only that character
// and what follows need decoding. Time stamps, the texts sorted most, are ASCII and part at once.
int compareUtf8(QByteArrayView left, QByteArrayView right)
{
    const auto [leftAt, rightAt] = std::mismatch(left.begin(), left.end(), right.begin(), right.end());
    if (leftAt == left.end())
        return rightAt == right.end() ? 0 : -1;
    if (rightAt == right.end())
        return 1;
    qsizetype parted = leftAt - left.begin();
    while (parted > 0 && (uchar(left.at(parted)) & 0xC0) == 0x80)
        --parted;
    return compareUnits(Utf8Units(left.data() + parted, left.size() - parted),
                        Utf8Units(right.data() + parted, right.size() - parted));
}

} // namespace

int Utf16Order::compare(QAnyStringView left, QAnyStringView right) noexcept
{
    return left.visit([&right](auto leftText) {
        return right.visit([&leftText](auto rightText) {
            using Left = decltype(leftText);
            using Right = decltype(rightText);
            if constexpr (std::is_same_v<Left, QStringView> && std::is_same_v<Right, QStringView>)
                return compareUtf16(leftText, rightText);
            else if constexpr (isUtf8<Left> && isUtf8<Right>)
                return compareUtf8(QByteArrayView(reinterpret_cast<const char*>(leftText.data()), leftText.size()),
                                   QByteArrayView(reinterpret_cast<const char*>(rightText.data()), rightText.size()));
            else
                return compareUnits(unitsOf(leftText), unitsOf(rightText));
        });
    });
}
