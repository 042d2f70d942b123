#pragma once

#include "core/crypto/secret_buffer.h"
#include "ui/dialogs/dialog_card.h"

class IconButton;
class SecretLineEdit;

// Asks for the lock passcode of the device that made an export before the import goes on. Wrong
// passcodes may be tried again as often as the user likes; each one shows a snack bar and keeps
// the dialog open. Cancel (or Escape) ends the import without a word; a click beside the dialog
// does nothing.
class ImportPasscodeDialog : public DialogCard
{
    Q_OBJECT

public:
    // `expectedPasscode` is held, as UTF-8, only while the dialog is open.
    ImportPasscodeDialog(QWidget* parent, SecretBuffer expectedPasscode);
    ~ImportPasscodeDialog() override;

signals:
    void verified();

private:
    bool tryPasscode();
    void setPasscodeHidden(bool hidden);

    SecretBuffer m_expectedPasscode;
    SecretLineEdit* m_field;
    IconButton* m_eye;
    bool m_hidden = true;
};
