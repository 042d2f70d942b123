#pragma once

#include <QPointer>
#include <QWidget>

class DesktopShellService;
class MessageDialog;

// Shows the tip that the app lives on in the background when the desktop shell asks for it before
// it hides the window, and tells the shell when the user has seen it.
class DesktopHideTipScope : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of the child.
    explicit DesktopHideTipScope(QWidget* child, DesktopShellService& service, QWidget* parent = nullptr);
    explicit DesktopHideTipScope(QWidget* child, QWidget* parent = nullptr);
    ~DesktopHideTipScope() override;

    bool isTipOpen() const { return m_tipOpen; }

private:
    void showTip();
    void openDialog();

    DesktopShellService& m_service;
    QPointer<MessageDialog> m_tip;
    bool m_tipOpen = false;
};
