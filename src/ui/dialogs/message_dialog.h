#pragma once

#include "ui/dialogs/dialog_card.h"

// A message with one button. Its answer is finished(); Escape closes it like the button does
// unless it is made non-dismissible.
class MessageDialog : public DialogCard
{
    Q_OBJECT

public:
    MessageDialog(QWidget* parent, const QString& title, const QString& message, const QString& buttonText);
};
