/*
 * Builds a password field from a LabelledField around a QLineEdit, with a trailing eye action that
 * flips setShown. setShown sets the echo mode, the input method hints and the icon, then calls
 * retranslate. retranslate takes the label from a stored AppLocalizations member function and sets
 * the eye's text to match the shown state.
 */
#include "screens/account/password_field.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>

PasswordField::PasswordField(QLineEdit* controller, Label label, QWidget* parent)
    : LabelledField(controller, parent), m_labelMessage(label), m_eye(new QAction(this))
{
    m_eye->setObjectName(QStringLiteral("passwordVisibility"));
    controller->addAction(m_eye, QLineEdit::TrailingPosition);
    connect(m_eye, &QAction::triggered, this, [this] { setShown(!m_shown); });
    // This call applies the hidden state. m_shown starts false, but the edit's echo mode and hints
    // are only set here.
    setShown(false);
}

void PasswordField::setShown(bool shown)
{
    m_shown = shown;
    edit()->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    // Input methods must not learn or complete a hidden password.
    edit()->setInputMethodHints(shown ? Qt::ImhNone
                                      : Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    // The icon shows what pressing the eye will do, so it is the crossed-out eye while the text is
    // visible.
    m_eye->setIcon(AppIcons::icon(shown ? AppIcon::VisibilityOff : AppIcon::Visibility, AppColors::onSurfaceVariant()));
    retranslate();
}

void PasswordField::retranslate()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    // The stored member function is called on the current localizations, so a language change
    // reads the label again.
    setLabel((messages.*m_labelMessage)());
    edit()->setPlaceholderText(messages.passwordHint());
    // The action's text names the eye's button for assistive technology; the tooltip shows it.
    m_eye->setText(m_shown ? messages.vaultHidePasswordTooltip() : messages.vaultShowPasswordTooltip());
}

void PasswordField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    LabelledField::changeEvent(event);
}
