#pragma once

#include <QString>

// Buttons and labels with a buddy take `&` as the mark of a shortcut letter and hide it; a
// catalogue text ("Create & link TOTP") goes into them through here, so it shows and is read as
// written.
namespace MnemonicText {

QString literal(const QString& text);

} // namespace MnemonicText
