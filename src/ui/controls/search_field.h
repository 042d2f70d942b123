#pragma once

#include "ui/controls/accessible_control.h"

class QColor;
class QLineEdit;

// A line edit as every search of the app shows it: a search icon at its leading edge. The field is
// named after `name`, and the icon and the clear button (whenever the field shows one) are named for
// assistive technology as well, all in the current language.
namespace SearchField {

void decorate(QLineEdit* field, AccessibleControl::Message name);

// For a field that stands on one colour, `ground`, as the searches at the top of a tab stand on the
// page: the field paints that colour around its rounded corners itself, so that it covers its whole
// rectangle, and a blink of its cursor repaints only the cursor rather than every widget under it.
void paintGround(QLineEdit* field, const QColor& ground);

} // namespace SearchField
