#pragma once

#include "ui/controls/accessible_control.h"

class QAbstractItemView;
class QColor;
class QLineEdit;

// A line edit as every search of the app shows it: a search icon at its leading edge. The field is
// named after `name`, and the icon and the clear button (whenever the field shows one) are named for
// assistive technology as well, all in the current language.
namespace SearchField {

// How the keyboard empties a search that holds text.
enum class Clearing {
    // Escape empties it; Escape in an empty search goes on to what holds the field, which leaves.
    ByEscape,
    // Where Escape must leave at once, whatever the field holds: the clear button is a stop of the
    // Tab cycle while there is text to clear, pressed by Enter or Space.
    ByButton,
};

void decorate(QLineEdit* field, AccessibleControl::Message name, Clearing clearing = Clearing::ByEscape);

// For a search over a list of its matches, `results`: the list keeps its first row current whenever
// rows come, marked as selected, so that what Return chooses is in sight; Down in the field moves
// the focus into the list, where the arrows go on; Return in the field chooses the current row as
// Return in the list does, through the list's activated().
void leadInto(QLineEdit* field, QAbstractItemView* results);

// For a field that stands on one colour, `ground`, as the searches at the top of a tab stand on the
// page: the field paints that colour around its rounded corners itself, so that it covers its whole
// rectangle, and a blink of its cursor repaints only the cursor rather than every widget under it.
void paintGround(QLineEdit* field, const QColor& ground);

} // namespace SearchField
