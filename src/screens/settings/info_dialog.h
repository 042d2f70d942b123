#pragma once

#include <QString>

class DialogCard;
class QWidget;

// A dialog that only informs: a title, a body that scrolls when it is taller than the window, and
// one button that closes it. A click beside it closes it too.
namespace InfoDialog {

// Takes ownership of `body`; the dialog is open when this returns.
DialogCard* open(QWidget* parent, const QString& title, QWidget* body, const QString& buttonText,
                 const QString& buttonObjectName);

} // namespace InfoDialog
