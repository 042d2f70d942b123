/*
 * Trims white space and U+FEFF from both ends of a view without copying, returning a slice of the
 * same text.
 */
#include "core/text/text_trim.h"

#include <QChar>

namespace TextTrim {

bool isSpace(char32_t character) noexcept
{
    // QChar alone does not count U+FEFF as space.
    return character == 0xFEFF || QChar::isSpace(character);
}

QStringView trimmed(QStringView text) noexcept
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace TextTrim
