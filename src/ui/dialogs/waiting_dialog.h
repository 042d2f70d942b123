#pragma once

#include <QPointer>

class DialogCard;
class QWidget;

// A modal dialog holding only a turning spinner, shown while a request runs. Neither Escape nor
// the scrim closes it; its owner closes it once, and closing a dialog that went with its page
// (or was closed already) does nothing.
class WaitingDialog
{
public:
    explicit WaitingDialog(QWidget* parent);

    void close();
    bool isOpen() const;

private:
    QPointer<DialogCard> m_dialog;
};
