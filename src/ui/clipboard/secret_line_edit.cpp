#include "ui/clipboard/secret_line_edit.h"

#include "core/clipboard/clipboard_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/lock/lock_service.h"
#include "ui/clipboard/copy_failure.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

SecretLineEdit::SecretLineEdit(QWidget* parent) : QLineEdit(parent)
{
    // A drag would hand the secret to whatever takes the drop.
    setDragEnabled(false);
    // Qt's own menu copies and cuts straight to the clipboard, past the secret hint and the wipe;
    // the shortcuts do what it would offer.
    setContextMenuPolicy(Qt::NoContextMenu);
    LockService::listenToLockState(this, [this](bool locked) {
        if (locked)
            wipe();
    });
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && isUndoAvailable())
            setText(QString());
    });
}

SecretLineEdit::~SecretLineEdit()
{
    // Whoever listens to the text may already be half destroyed.
    const QSignalBlocker silence(this);
    wipe();
}

void SecretLineEdit::wipe()
{
    QString held = text();
    setText(QString());
    SecureBytes::discard(held);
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
    // Selecting by keyboard publishes the selection inside the line edit's own handling; it is
    // taken back before the event loop could answer another program asking for it.
    QClipboard* clipboard = QGuiApplication::clipboard();
    bool published = false;
    const QMetaObject::Connection watch =
        connect(clipboard, &QClipboard::selectionChanged, this, [&published] { published = true; });
    QLineEdit::keyPressEvent(event);
    disconnect(watch);
    if (published && clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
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

bool SecretLineEdit::copySelection()
{
    if (!hasSelectedText() || echoMode() != QLineEdit::Normal)
        return false;
    return CopyFailure::copyOrTell(this, [this] { ClipboardService::copySecret(selectedText()); });
}

// The selection goes only once it is on the clipboard.
void SecretLineEdit::cutSelection()
{
    if (!isReadOnly() && copySelection())
        del();
}
