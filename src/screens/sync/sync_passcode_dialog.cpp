/*
 * Builds the prompt for the other device's passcode: a masked field capped at the lock passcode
 * length, with Cancel and OK. The accept guard judges the text by how the dialog is being
 * accepted. On acceptance the text is copied into a SecretBuffer, the plain bytes and the field
 * are wiped, and the callback is queued on the parent's event loop, so it runs after the dialog
 * has closed.
 */
#include "screens/sync/sync_passcode_dialog.h"

#include "app_localizations.h"
#include "core/crypto/secure_bytes.h"
#include "core/l10n/localizations_holder.h"
#include "core/lock/lock_service.h"
#include "ui/clipboard/secret_line_edit.h"
#include "ui/controls/form_submit.h"
#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/widget_styles.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool isSixDigits(const QString& text)
{
    // Static, so the pattern is built once; the anchors make the whole text match, so "12345a" or
    // seven digits fail.
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    return sixDigits.match(text).hasMatch();
}

} // namespace

SyncPasscodeDialog::SyncPasscodeDialog(QWidget* parent, std::function<void(SecretBuffer passcode)> onPasscode)
    : DialogCard(parent), m_field(new SecretLineEdit)
{
    setObjectName(QStringLiteral("syncPasscodeDialog"));
    const AppLocalizations& texts = LocalizationsHolder::of(parent);
    setTitle(texts.syncEnterTargetPasscode());

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* subtitle = new TextLabel(texts.syncEnterPasscodeSubtitle(), TextRole::Body, AppColors::onSurfaceVariant());
    layout->addWidget(subtitle);
    m_field->setObjectName(QStringLiteral("syncPasscodeField"));
    m_field->setEchoMode(QLineEdit::Password);
    WidgetStyles::setBulletMask(m_field);
    m_field->setPlaceholderText(QStringLiteral("••••••"));
    m_field->setMaxLength(LockService::kPasscodeLength);
    m_field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_field->setAccessibleName(texts.syncEnterTargetPasscode());
    // A passcode reads left to right in every language.
    m_field->setLayoutDirection(Qt::LeftToRight);
    // The flag is raised only while accept() runs, so the guard below can tell Enter from the OK
    // button; it is lowered again whether or not the dialog closed.
    FormSubmit::runOnEnter(m_field, [this] {
        m_enteredWithKey = true;
        accept();
        m_enteredWithKey = false;
    });
    layout->addWidget(m_field);
    setContent(content);

    addAction(texts.commonCancel(), ActionRole::Reject, QStringLiteral("syncPasscodeCancelButton"));
    addAction(texts.commonOK(), ActionRole::Accept, QStringLiteral("syncPasscodeOkButton"));
    setScrimDismisses(false);
    setInitialFocus(m_field);
    setAcceptGuard([this] {
        const QString text = m_field->text();
        // With Enter only the length is checked, so "12ab56" passes and the other device judges
        // it; with OK the text must be six digits.
        return m_enteredWithKey ? text.size() == LockService::kPasscodeLength : isSixDigits(text);
    });

    connect(this, &DialogCard::accepted, this, [this, parent, onPasscode = std::move(onPasscode)] {
        // The typed text exists in plain bytes only until the next line; the copy lives in a
        // shared SecretBuffer that the queued call can carry.
        QByteArray typed = m_field->text().toUtf8();
        auto passcode = std::make_shared<SecretBuffer>(QByteArrayView(typed));
        SecureBytes::clear(typed);
        m_field->wipe();
        // The answer comes once the dialog is gone, after the step that closed it.
        QTimer::singleShot(0, parent, [onPasscode, passcode] { onPasscode(std::move(*passcode)); });
    });
}
