#pragma once

#include "ui/controls/card.h"

class QPushButton;

// The narrow layouts' way to the authenticator, which has no tab of its own there: a card whose
// button, or a click anywhere on it, pushes a stand-alone authenticator page. The page that holds
// it hides it on wide windows, where the sidebar leads to the authenticator: a card that hid itself
// would never hear of the window narrowing again, as a breakpoint waits while its widget is hidden.
class AuthenticatorLinkCard : public Card
{
    Q_OBJECT

public:
    explicit AuthenticatorLinkCard(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void openAuthenticator();
    void retranslate();

    QPushButton* m_open;
};
