#pragma once

class QScrollArea;

// Keeps the control that has the focus inside a scroll area in view: when it takes the focus by
// any means (Tab, a click on its visible edge, the program) and when the area shrinks around it,
// as a short window does while the user types.
namespace FocusScroll {

void keepFocusVisible(QScrollArea* area);

} // namespace FocusScroll
