/*
 * Escapes ampersands so that mnemonic-aware widgets show the text exactly as written.
 */
#include "ui/controls/mnemonic_text.h"

namespace MnemonicText {

QString literal(const QString& text)
{
    QString escaped = text;
    // Doubles every ampersand, so "A & B" becomes "A && B", which displays as "A & B".
    return escaped.replace(u'&', QStringLiteral("&&"));
}

} // namespace MnemonicText
