#pragma once

#include <functional>

class QAbstractButton;
class QLineEdit;

// Enter in the last field of a form submits it, as on any desktop form. The key goes no further,
// so a dialog around the form does not answer it a second time.
namespace FormSubmit {

// Enter or Return in the field presses the button, if the button can be pressed then.
void pressOnEnter(QLineEdit* field, QAbstractButton* button);
// Enter or Return in the field runs the action; for forms whose submission depends on how it
// was asked for.
void runOnEnter(QLineEdit* field, std::function<void()> action);

} // namespace FormSubmit
