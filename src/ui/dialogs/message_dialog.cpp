/*
 * Builds a message dialog with one accept button that starts with the focus, so Enter or Escape
 * closes it.
 */
#include "ui/dialogs/message_dialog.h"

#include <QPushButton>

MessageDialog::MessageDialog(QWidget* parent, const QString& title, const QString& message, const QString& buttonText)
    : DialogCard(parent, title)
{
    setObjectName(QStringLiteral("messageDialog"));
    setMessage(message);
    setInitialFocus(addAction(buttonText, ActionRole::Accept, QStringLiteral("messageDialogButton")));
}
