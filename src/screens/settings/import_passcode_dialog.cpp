/*
 * A dialog that checks a typed six-digit passcode against one it was given. The field accepts at
 * most six digits, an eye button switches between masked and plain text, and Return presses the
 * verify button. The verify action passes through tryPasscode as its accept guard. DialogCard's
 * accepted signal is forwarded as verified, and the destructor wipes the field.
 */
#include "screens/settings/import_passcode_dialog.h"

#include "app_localizations.h"
#include "core/crypto/secure_bytes.h"
#include "core/l10n/localizations_holder.h"
#include "ui/clipboard/secret_line_edit.h"
#include "ui/controls/form_submit.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/text_label.h"
#include "ui/snack_bar/snack_bar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Must match the {0,6} in the validator below; the two have to change together.
constexpr int kPasscodeLength = 6;

} // namespace

ImportPasscodeDialog::ImportPasscodeDialog(QWidget* parent, SecretBuffer expectedPasscode)
    : DialogCard(parent), m_expectedPasscode(std::move(expectedPasscode)), m_field(new SecretLineEdit),
      m_eye(new IconButton(AppIcon::Visibility, {}, QStringLiteral("importPasscodeVisibilityButton")))
{
    setObjectName(QStringLiteral("importPasscodeDialog"));
    const AppLocalizations& texts = LocalizationsHolder::of(parent);
    setTitle(texts.settingsImportVerifyPasscodeTitle());

    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* message =
        new TextLabel(texts.settingsImportVerifyPasscodeMessage(), TextRole::Body, AppColors::onSurfaceVariant());
    layout->addWidget(message);
    auto* label =
        new TextLabel(texts.settingsImportVerifyPasscodeFieldLabel(), TextRole::Label, AppColors::onSurfaceVariant());
    layout->addWidget(label);

    m_field->setObjectName(QStringLiteral("importPasscodeField"));
    m_field->setAccessibleName(texts.settingsImportVerifyPasscodeFieldLabel());
    // Anything but digits is refused as it is typed, and a seventh digit with it.
    m_field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_field));
    m_field->setMaxLength(kPasscodeLength);
    // The hints ask an on-screen keyboard for digits only and keep the entry out of suggestions.
    m_field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // A passcode reads left to right in every language.
    m_field->setLayoutDirection(Qt::LeftToRight);
    label->setBuddy(m_field);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(4);
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(m_eye);
    layout->addLayout(fieldRow);
    setContent(body);

    addAction(texts.commonCancel(), ActionRole::Reject, QStringLiteral("importPasscodeCancelButton"));
    // Return in the field presses the verify button, so it passes through the same guard as a
    // click.
    FormSubmit::pressOnEnter(m_field, addAction(texts.settingsImportVerifyPasscodeConfirm(), ActionRole::Accept,
                                                QStringLiteral("importPasscodeVerifyButton")));
    setAcceptGuard([this] { return tryPasscode(); });
    setInitialFocus(m_field);
    // Called once here so the field starts masked and the eye gets its first icon and tooltip.
    setPasscodeHidden(true);

    connect(m_eye, &IconButton::clicked, this, [this] { setPasscodeHidden(!m_hidden); });
    // This forward of accepted is the only place verified is emitted.
    connect(this, &DialogCard::accepted, this, &ImportPasscodeDialog::verified);
}

ImportPasscodeDialog::~ImportPasscodeDialog()
{
    // The typed digits are wiped when the dialog is destroyed, whether it was verified or
    // cancelled.
    m_field->wipe();
}

bool ImportPasscodeDialog::tryPasscode()
{
    // The expected UTF-8 bytes are compared with the field's text through SecureBytes rather than
    // a QString comparison. With 123456 expected, typing 12345 or 123457 both fail, show the
    // mismatch notice and return false.
    if (SecureBytes::equalsUtf8(m_expectedPasscode.view(), m_field->text()))
        return true;
    SnackBar::show(this, LocalizationsHolder::of(this).settingsImportVerifyPasscodeMismatch());
    return false;
}

void ImportPasscodeDialog::setPasscodeHidden(bool hidden)
{
    m_hidden = hidden;
    // Password echo masks each digit; Normal shows them as typed.
    m_field->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // The open eye offers to show the text; the crossed-out one to hide it again.
    m_eye->setAppIcon(hidden ? AppIcon::Visibility : AppIcon::VisibilityOff);
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_eye->setToolTipText(hidden ? texts.vaultShowPasswordTooltip() : texts.vaultHidePasswordTooltip());
}
