#pragma once

#include <QStringView>

// Trimming as users expect it from pasted text: Unicode white space and the byte-order mark
// U+FEFF both count as space at either end. QString::trimmed() leaves a byte-order mark in place,
// which text copied from files and some web pages carries at its start.
namespace TextTrim {

bool isSpace(char32_t character) noexcept;
QStringView trimmed(QStringView text) noexcept;

} // namespace TextTrim
