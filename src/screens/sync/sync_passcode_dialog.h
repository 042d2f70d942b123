#pragma once

#include "core/crypto/secret_buffer.h"
#include "ui/dialogs/dialog_card.h"

#include <functional>

class SecretLineEdit;

// Asks for the lock passcode of the device whose pairing code was scanned. Enter takes any six
// characters (the other device judges them); OK takes six digits only. Cancel or Escape answer
// nothing; a click beside the dialog does not close it.
class SyncPasscodeDialog : public DialogCard
{
    Q_OBJECT

public:
    // `onPasscode` runs once, after the dialog has closed, only when a passcode was given.
    SyncPasscodeDialog(QWidget* parent, std::function<void(SecretBuffer passcode)> onPasscode);

private:
    SecretLineEdit* m_field;
    bool m_enteredWithKey = false;
};
