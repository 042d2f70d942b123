/*
 * Keeps a secret shown in clear out of copies the app does not manage. Copy and cut, from
 * shortcuts or a context menu, go through copySelection(), which hands the selection to the
 * clipboard service. The text is dropped when the lock service reports locking and on destruction,
 * and clear() passes the old text to SecureBytes::discard.
 */
#include "ui/controls/secret_line_edit.h"

#include "core/clipboard/clipboard_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/lock/lock_service.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDebug>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace {

// Swaps whatever the named standard action's triggered() reached for handler; if the menu has no
// action of that name, nothing changes.
void reroute(QMenu* menu, const char* actionName, QObject* receiver, const std::function<void()>& handler)
{
    if (auto* action = menu->findChild<QAction*>(QLatin1String(actionName))) {
        // Dropping the menu's own connection first keeps the stock copy or cut from also writing
        // the selection to the plain clipboard.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QObject::connect(action, &QAction::triggered, receiver, handler);
    }
}

} // namespace

SecretLineEdit::SecretLineEdit(QWidget* parent) : QLineEdit(parent)
{
    // A drag would hand the secret to whatever takes the drop.
    setDragEnabled(false);
    LockService::listenToLockState(this, [this](bool locked) {
        if (locked)
            clear();
    });
}

SecretLineEdit::~SecretLineEdit()
{
    // Whoever listens to the text may already be half destroyed.
    const QSignalBlocker silence(this);
    clear();
}

void SecretLineEdit::clear()
{
    // The text is taken out before setText() empties the field, so that copy can be passed to
    // discard once the field no longer holds it.
    QString held = text();
    setText(QString());
    SecureBytes::discard(held);
}

void SecretLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // popup() returns at once and nothing else owns the menu, so it deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    reroute(menu, "edit-copy", this, [this] { copySelection(); });
    reroute(menu, "edit-cut", this, [this] { cutSelection(); });
    menu->popup(event->globalPos());
}

void SecretLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cutSelection();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SecretLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // Drags are off, so on this button the line edit's own handling would only copy the selection
    // to the primary selection.
    if (event->button() == Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void SecretLineEdit::copySelection()
{
    // Only a selection shown in Normal echo mode is copied, so a field switched to password mode
    // hands nothing out.
    if (!hasSelectedText() || echoMode() != QLineEdit::Normal)
        return;
    try {
        ClipboardService::copySecret(selectedText());
    } catch (const std::exception& error) {
        qDebug() << "SecretLineEdit::copySelection:" << error.what();
    }
}

void SecretLineEdit::cutSelection()
{
    if (!hasSelectedText() || isReadOnly() || echoMode() != QLineEdit::Normal)
        return;
    copySelection();
    del();
}
