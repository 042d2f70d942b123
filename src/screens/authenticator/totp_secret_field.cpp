/*
 * A masked line edit for an authenticator secret, with a show and hide button and a copy button
 * laid over its trailing edge. The eye flips the echo mode through setSecretHidden(), which also
 * swaps the icon and tooltip. The copy button only emits copyRequested, while keyboard Copy and
 * Cut go through copySelection() and do nothing while the secret is masked.
 */
#include "screens/authenticator/totp_secret_field.h"

#include "app_localizations.h"
#include "core/clipboard/clipboard_service.h"
#include "core/l10n/localizations_holder.h"
#include "ui/clipboard/copy_failure.h"
#include "ui/controls/icon_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>

TotpSecretField::TotpSecretField(QWidget* parent)
    : SecretLineEdit(parent),
      m_visibility(new IconButton(AppIcon::Visibility, {}, QStringLiteral("totpSecretVisibility"))),
      m_copy(new IconButton(AppIcon::Copy, {}, QStringLiteral("totpSecretCopy")))
{
    // With no context menu, copy and cut are reached from the keyboard, where keyPressEvent
    // decides.
    setContextMenuPolicy(Qt::NoContextMenu);
    setEchoMode(QLineEdit::Password);
    for (IconButton* button : {m_visibility, m_copy}) {
        button->setIconSize(QSize(18, 18));
        button->setFixedSize(32, 32);
        button->setFocusPolicy(Qt::TabFocus);
    }
    // The buttons stand at the trailing edge, as the eye of a password field does.
    auto* buttons = new QHBoxLayout(this);
    buttons->setContentsMargins(4, 0, 4, 0);
    buttons->setSpacing(0);
    buttons->addStretch(1);
    buttons->addWidget(m_visibility);
    buttons->addWidget(m_copy);
    keepTextClearOfButtons();
    setMinimumHeight(40);
    connect(m_visibility, &IconButton::clicked, this, [this] { setSecretHidden(!isSecretHidden()); });
    connect(m_copy, &IconButton::clicked, this, &TotpSecretField::copyRequested);
    retranslate();
}

void TotpSecretField::setSecretHidden(bool hidden)
{
    setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    m_visibility->setAppIcon(hidden ? AppIcon::Visibility : AppIcon::VisibilityOff);
    retranslate();
}

void TotpSecretField::keepTextClearOfButtons()
{
    // Text margins name the sides, so the room moves with the buttons.
    const int room = 2 * 32 + 4;
    if (layoutDirection() == Qt::RightToLeft)
        setTextMargins(room, 0, 0, 0);
    else
        setTextMargins(0, 0, room, 0);
}

void TotpSecretField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::LayoutDirectionChange)
        keepTextClearOfButtons();
    SecretLineEdit::changeEvent(event);
}

void TotpSecretField::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        // A masked field gives nothing away, as a password field does; a cut keeps the text when
        // the copy failed.
        const bool copied = !isSecretHidden() && copySelection();
        // A cut removes the selection only after a successful copy, and never in a read-only
        // field.
        if (copied && event->matches(QKeySequence::Cut) && !isReadOnly())
            del();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TotpSecretField::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_visibility->setToolTipText(isSecretHidden() ? texts.totpShowSecret() : texts.totpHideSecret());
    m_copy->setToolTipText(texts.totpCopySecret());
}

// False with no selection; otherwise the copy goes through CopyFailure::copyOrTell and its result
// is returned.
bool TotpSecretField::copySelection()
{
    if (!hasSelectedText())
        return false;
    return CopyFailure::copyOrTell(this, [this] { ClipboardService::copyPassword(selectedText()); });
}
