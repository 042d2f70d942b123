#include "ui/dialogs/confirm_dialog.h"

#include <QPushButton>

ConfirmDialog::ConfirmDialog(QWidget* parent, const QString& title, const QString& message, const QString& cancelText,
                             const QString& confirmText, Style style)
    : DialogCard(parent, title)
{
    setObjectName(QStringLiteral("confirmDialog"));
    setMessage(message);
    QPushButton* cancel = addAction(cancelText, ActionRole::Reject, QStringLiteral("confirmDialogCancel"));
    addAction(confirmText, style == Style::Destructive ? ActionRole::DestructiveAccept : ActionRole::Accept,
              QStringLiteral("confirmDialogConfirm"));
    // Every question asked here guards a step that cannot be undone: the Return that opened the
    // dialog, pressed once more, must not take it.
    setInitialFocus(cancel);
    connect(this, &DialogCard::accepted, this, &ConfirmDialog::confirmed);
    connect(this, &DialogCard::rejected, this, &ConfirmDialog::cancelled);
}
