#pragma once

#include <QLineEdit>

// The generated password as selectable, read-only text. Its own copy (the context menu's Copy and
// the copy shortcut) goes through the clipboard service like the copy button, so the copy is
// marked secret and wiped with the same rule. A selection made with the mouse is not published to
// the X11 primary selection, where nothing would ever wipe it.
class GeneratedPasswordField : public QLineEdit
{
    Q_OBJECT

public:
    explicit GeneratedPasswordField(QWidget* parent = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void copySelection();
};
