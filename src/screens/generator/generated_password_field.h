#pragma once

#include <QLineEdit>

// The generated password as selectable, read-only text. Its own copy (the context menu's Copy and
// the copy shortcut) goes through the clipboard service like the copy button, so the copy is
// marked secret and wiped with the same rule.
class GeneratedPasswordField : public QLineEdit
{
    Q_OBJECT

public:
    explicit GeneratedPasswordField(QWidget* parent = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void copySelection();
};
