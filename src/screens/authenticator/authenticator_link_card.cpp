/*
 * Builds a card with a shield icon and a text button. A press on the button, or a left click
 * anywhere on the card, pushes a new TotpPage onto the navigator that holds the card. Its texts
 * are rebuilt through retranslate whenever the language changes.
 */
#include "screens/authenticator/authenticator_link_card.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "screens/authenticator/totp_page.h"
#include "ui/navigation/navigator.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

AuthenticatorLinkCard::AuthenticatorLinkCard(QWidget* parent) : Card(parent), m_open(new QPushButton)
{
    setObjectName(QStringLiteral("authenticatorLinkCard"));
    setIcon(AppIcon::Shield);
    setCursor(Qt::PointingHandCursor);
    m_open->setObjectName(QStringLiteral("openAuthenticatorButton"));
    AppTheme::setButtonVariant(m_open, ButtonVariant::Text);
    contentLayout()->addWidget(m_open, 0, Qt::AlignLeading);
    connect(m_open, &QPushButton::clicked, this, &AuthenticatorLinkCard::openAuthenticator);
    retranslate();
}

void AuthenticatorLinkCard::openAuthenticator()
{
    // Does nothing when the card sits under no navigator.
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new TotpPage);
}

void AuthenticatorLinkCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Opens only when the left button is released inside the card, so a press that is dragged off
    // the card does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openAuthenticator();
    // The base class still receives the event whether or not the page was opened.
    Card::mouseReleaseEvent(event);
}

void AuthenticatorLinkCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Card::changeEvent(event);
}

void AuthenticatorLinkCard::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    setTitle(texts.totpAuthenticatorTitle());
    setSubtitle(texts.totpAuthenticatorSubtitle());
    m_open->setText(texts.totpOpenAuthenticator());
}
