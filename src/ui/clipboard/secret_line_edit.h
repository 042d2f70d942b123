#pragma once

#include <QLineEdit>

// A line edit for a secret: every field that shows or edits a password, an authenticator secret or
// a passcode is one. Its own copy and cut (the shortcuts; it has no context menu) go through the
// clipboard service, so the copy is marked secret and wiped by the same rule as the copy buttons,
// and a masked field copies nothing. A selection made with the mouse or the keyboard is not
// published to the X11 primary selection, where nothing would ever wipe it. The field empties
// itself when the app locks.
//
// Clearing replaces the text rather than deleting it: a deletion is an edit that the undo history
// keeps, characters and all, for Ctrl+Z to bring back. QLineEdit::clear() is such a deletion and
// not virtual, so it cannot be mended here; wipe() is the way to empty the field, and however else
// the field is emptied (that clear() reached through a QLineEdit pointer or a string-based
// connection, a deletion by keyboard) it drops its undo history at once. The strings the field and
// the toolkit let go of are zeroed as they are freed (see the host's freed-memory scrub).
class SecretLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit SecretLineEdit(QWidget* parent = nullptr);
    ~SecretLineEdit() override;

    // Empties the field and its undo history; the characters are zeroed unless another string
    // still shares them.
    void wipe();
    void clear() = delete;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool copySelection();
    void cutSelection();
};
