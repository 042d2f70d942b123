#pragma once

#include <QAnyStringView>

// The order of texts by their UTF-16 code units, however each text is held: the order the stored
// documents have always been sorted in, and the one other devices sort them in. It differs from
// the order of code points where a character from U+E000 to U+FFFF meets one beyond U+FFFF, whose
// first unit is a surrogate below U+E000.
namespace Utf16Order {

// Below zero when `left` comes first, zero when the units are equal, above zero otherwise. A text
// in UTF-8 is read in place, a character's units at a time, without a copy: this runs for every
// comparison of a sort of hundreds of thousands of entries.
int compare(QAnyStringView left, QAnyStringView right) noexcept;

} // namespace Utf16Order
