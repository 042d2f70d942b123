#pragma once

#include "ui/snack_bar/snack_bar.h"

#include <exception>
#include <functional>

// A copy that did not reach the clipboard (or had nothing to copy: a password that would not
// decrypt) is told the same way wherever the user asked for it.
namespace CopyFailure {

// For a copy of a stored password, which may fail in its decryption as well.
void tell(QWidget* anyWidgetInWindow, const std::exception& error, int milliseconds = SnackBar::kDefaultMilliseconds);

// For the copy or cut in a secret field, where nothing is decrypted: runs `copy`; a copy that
// throws is told, and the answer says whether the text reached the clipboard.
bool copyOrTell(QWidget* anyWidgetInWindow, const std::function<void()>& copy);

} // namespace CopyFailure
