#pragma once

#include <QLineEdit>

// A line edit for a secret shown in clear. Its own copy and cut (the shortcuts; it has no context
// menu) go through the clipboard service, so the copy is marked secret and wiped by the same rule
// as the copy buttons. A selection made with the mouse or the keyboard is not published to the X11
// primary selection, where nothing would ever wipe it.
class SecretLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit SecretLineEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void copySelection();
    void cutSelection();
};
