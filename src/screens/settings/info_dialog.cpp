#include "screens/settings/info_dialog.h"

#include "ui/controls/accessible_control.h"
#include "ui/dialogs/dialog_card.h"

#include <QScrollArea>

DialogCard* InfoDialog::open(QWidget* parent, const QString& title, QWidget* body, const QString& buttonText,
                             const QString& buttonObjectName)
{
    auto* dialog = new DialogCard(parent, title);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    AccessibleControl::markRegion(scroll, title);
    dialog->setContent(scroll);
    dialog->addAction(buttonText, DialogCard::ActionRole::Reject, buttonObjectName);
    dialog->setScrimDismisses(true);
    dialog->open();
    return dialog;
}
