#include "ui/dialogs/confirm_dialog.h"

#include <QPushButton>

ConfirmDialog::ConfirmDialog(QWidget* parent, const QString& title, const QString& message, const QString& cancelText,
                             const QString& confirmText, Style style)
    : DialogCard(parent, title)
{
    setObjectName(QStringLiteral("confirmDialog"));
    setMessage(message);
    addAction(cancelText, ActionRole::Reject, QStringLiteral("confirmDialogCancel"));
    QPushButton* confirm =
        addAction(confirmText, style == Style::Destructive ? ActionRole::DestructiveAccept : ActionRole::Accept,
                  QStringLiteral("confirmDialogConfirm"));
    setInitialFocus(confirm);
    connect(this, &DialogCard::accepted, this, &ConfirmDialog::confirmed);
    connect(this, &DialogCard::rejected, this, &ConfirmDialog::cancelled);
}
