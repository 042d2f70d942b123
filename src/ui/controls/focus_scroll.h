#pragma once

class QApplication;
class QScrollArea;
class QWidget;

// Keeps the control that has the focus in view. Installed on the application, every scroll area
// of every page, sheet and dialog brings a control into view when it takes the focus by any
// means (Tab, an arrow key, a click on its visible edge, the program). An area that also shrinks
// around the focused control, as a short window does while the user types, follows it with
// keepFocusVisible().
namespace FocusScroll {

// Idempotent: a second call keeps the follower already installed.
void installOn(QApplication& application);
void keepFocusVisible(QScrollArea* area);
// Scrolls every area around the control, the innermost first, until the whole control shows: for
// a control whose place changed while it kept the focus.
void reveal(QWidget* focused);

} // namespace FocusScroll
