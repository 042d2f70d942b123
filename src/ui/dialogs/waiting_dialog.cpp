/*
 * Opens a non-dismissible dialog at once whose only content is a focusable spinner, so the spinner
 * takes the focus. close() rejects the dialog once; the QPointer is also null after the card
 * deletes itself.
 */
#include "ui/dialogs/waiting_dialog.h"

#include "ui/controls/spinner.h"
#include "ui/dialogs/dialog_card.h"

WaitingDialog::WaitingDialog(QWidget* parent) : m_dialog(new DialogCard(parent))
{
    m_dialog->setObjectName(QStringLiteral("waitingDialog"));
    auto* spinner = new Spinner;
    spinner->setFocusPolicy(Qt::StrongFocus);
    m_dialog->setContent(spinner);
    m_dialog->setDismissible(false);
    m_dialog->open();
}

void WaitingDialog::close()
{
    if (m_dialog)
        m_dialog->reject();
    m_dialog.clear();
}

bool WaitingDialog::isOpen() const
{
    return !m_dialog.isNull();
}
