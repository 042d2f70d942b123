#pragma once

#include "ui/clipboard/secret_line_edit.h"

class IconButton;

// A field that holds an authenticator secret: masked until the user shows it, with the show/hide
// and copy buttons at its end. Copies go through the clipboard service, marked secret and wiped
// after 30 seconds whatever the auto-clear setting says.
class TotpSecretField : public SecretLineEdit
{
    Q_OBJECT

public:
    explicit TotpSecretField(QWidget* parent = nullptr);

    bool isSecretHidden() const { return echoMode() != QLineEdit::Normal; }
    void setSecretHidden(bool hidden);

signals:
    // The copy button, with the text to copy.
    void copyRequested();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void keepTextClearOfButtons();
    void retranslate();
    bool copySelection();

    IconButton* m_visibility;
    IconButton* m_copy;
};
