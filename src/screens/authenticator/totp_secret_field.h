#pragma once

#include <QLineEdit>

class IconButton;

// A field that holds an authenticator secret: masked until the user shows it, with the show/hide
// and copy buttons at its end. Copies go through the clipboard service, marked secret and wiped
// after 30 seconds, and a mouse selection is never published to the X11 primary selection, where
// nothing would wipe it.
class TotpSecretField : public QLineEdit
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
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void retranslate();
    void copySelection();

    IconButton* m_visibility;
    IconButton* m_copy;
};
