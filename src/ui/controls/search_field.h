#pragma once

#include "ui/controls/accessible_control.h"

class QLineEdit;

// A line edit as every search of the app shows it: a search icon at its leading edge. The field is
// named after `name`, and the icon and the clear button (whenever the field shows one) are named for
// assistive technology as well, all in the current language.
namespace SearchField {

void decorate(QLineEdit* field, AccessibleControl::Message name);

} // namespace SearchField
