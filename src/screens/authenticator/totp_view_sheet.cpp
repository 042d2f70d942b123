/*
 * Shows one authenticator account read-only and keeps its code live. The constructor builds the
 * captioned name fields, the code display with its countdown, the secret field and the edit
 * button, then starts a one-second timer and decrypts the secret. refreshCode derives the code
 * from the text in the secret field, so that field is the one holder of the secret for both the
 * code and copying. hideEvent wipes the field and stops the timer; showEvent decrypts again only
 * after such a hide, and m_concealed carries that between the two.
 */
#include "screens/authenticator/totp_view_sheet.h"

#include "app_localizations.h"
#include "core/crypto/encryption_service.h"
#include "core/l10n/localizations_holder.h"
#include "core/totp/totp_code_pass.h"
#include "core/totp/totp_service.h"
#include "screens/authenticator/linked_vault_chip.h"
#include "screens/authenticator/totp_code_display.h"
#include "screens/authenticator/totp_copy.h"
#include "screens/authenticator/totp_countdown.h"
#include "screens/authenticator/totp_secret_field.h"
#include "screens/authenticator/totp_sheet_fields.h"
#include "screens/authenticator/totp_sheet_layout.h"
#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"

#include <QEvent>
#include <QHideEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TotpViewSheet::TotpViewSheet(const TotpItem& item, QWidget* parent)
    : QWidget(parent), m_item(item), m_codeDisplay(new TotpCodeDisplay(true)), m_countdown(new TotpCountdown),
      m_secret(new TotpSecretField), m_edit(new QPushButton), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("totpViewSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    using Message = QString (AppLocalizations::*)() const;
    // Each caption is stored with its message getter, so retranslate can set every caption again
    // in a new language.
    const auto addReadOnly = [&](const QString& text, const char* name, Message caption) {
        m_captions.append(
            {TotpSheetFields::addCaptioned(layout, TotpSheetFields::readOnlyField(text, QLatin1String(name))),
             caption});
    };
    if (!m_item.issuer.isEmpty())
        addReadOnly(m_item.issuer, "totpViewIssuer", &AppLocalizations::totpIssuer);
    if (!m_item.label.isEmpty())
        addReadOnly(m_item.label, "totpViewLabel", &AppLocalizations::totpLabel);
    // With neither name set, the display name fills the label field, so the sheet always shows a
    // name.
    if (m_item.issuer.isEmpty() && m_item.label.isEmpty())
        addReadOnly(m_item.displayName(), "totpViewLabel", &AppLocalizations::totpLabel);

    auto* codeGroup = new QVBoxLayout;
    codeGroup->setSpacing(8);
    codeGroup->addWidget(m_codeDisplay);
    codeGroup->addWidget(m_countdown);
    layout->addLayout(codeGroup);
    connect(m_codeDisplay, &TotpCodeDisplay::copyRequested, this, &TotpViewSheet::copyCode);

    m_secret->setObjectName(QStringLiteral("totpViewSecret"));
    m_secret->setReadOnly(true);
    m_captions.append({TotpSheetFields::addCaptioned(layout, m_secret), &AppLocalizations::totpSecret});
    connect(m_secret, &TotpSecretField::copyRequested, this, &TotpViewSheet::copySecret);

    // The linked category and title are dereferenced only behind isLinked().
    if (m_item.isLinked())
        layout->addWidget(new LinkedVaultChip(*m_item.linkedCategory, *m_item.linkedTitle));

    // The layout mode is judged from the parent widget passed in.
    const bool desktop = TotpSheetLayout::isDesktop(parent);
    m_edit->setObjectName(QStringLiteral("totpViewEdit"));
    m_edit->setIcon(AppIcons::icon(AppIcon::Edit, AppColors::onPrimary()));
    TotpSheetLayout::styleFilled(m_edit, desktop);
    connect(m_edit, &QPushButton::clicked, this, &TotpViewSheet::editRequested);
    layout->addWidget(TotpSheetLayout::actions({m_edit}, desktop));

    // Until the first code is computed, the countdown shows the member's starting value of 30
    // seconds.
    m_countdown->setRemaining(m_secondsLeft, m_item.period);
    m_timer->setInterval(1000);
    // Each tick recomputes both the code and the seconds left, so a new period shows within a
    // second.
    connect(m_timer, &QTimer::timeout, this, &TotpViewSheet::refreshCode);
    m_timer->start();
    retranslate();
    loadSecret();
}

void TotpViewSheet::loadSecret()
{
    try {
        // Decryption may throw; any std::exception lands in the catch below.
        const SecretBuffer secret = EncryptionService::decryptPassword(m_item.encryptedSecret);
        // The field is the one place the user asked to see the secret; the bytes are wiped when
        // the buffer goes at the end of this block.
        m_secret->setText(QString::fromLatin1(secret.data(), secret.size()));
        // Computes the code at once instead of waiting up to a second for the timer.
        refreshCode();
    } catch (const std::exception&) {
        // On failure the field is wiped, and the display shows the unavailable marker with zero
        // seconds left; copyCode refuses to copy that marker.
        m_secret->wipe();
        m_code = TotpCodePass::kUnavailableCode;
        m_secondsLeft = 0;
        m_codeDisplay->setCode(m_code);
        m_countdown->setRemaining(m_secondsLeft, m_item.period);
    }
}

void TotpViewSheet::refreshCode()
{
    // The secret is read back from the field, so a wiped field gives no code rather than a stale
    // one.
    const QString secret = m_secret->text();
    if (secret.isEmpty()) {
        m_code.clear();
        // An empty secret shows no code and a full period on the countdown.
        m_secondsLeft = m_item.period;
    } else {
        // Generation may throw for a secret it cannot use, and the sheet then shows the
        // unavailable marker.
        try {
            m_code = TotpService::generateCode(secret, m_item.algorithm, m_item.digits, m_item.period);
            m_secondsLeft = TotpService::remainingSeconds(m_item.period);
        } catch (const std::exception&) {
            m_code = TotpCodePass::kUnavailableCode;
            m_secondsLeft = 0;
        }
    }
    m_codeDisplay->setCode(m_code);
    m_countdown->setRemaining(m_secondsLeft, m_item.period);
}

void TotpViewSheet::copyCode()
{
    // Neither an empty code nor the unavailable marker is copied.
    if (m_code.isEmpty() || m_code == TotpCodePass::kUnavailableCode)
        return;
    copyTotpText(this, m_code, LocalizationsHolder::of(this).totpCodeCopied());
}

void TotpViewSheet::copySecret()
{
    if (!m_secret->text().isEmpty())
        copyTotpText(this, m_secret->text(), LocalizationsHolder::of(this).totpSecretCopied());
}

void TotpViewSheet::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TotpViewSheet::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // As the vault page does with its revealed passwords: the lock's cover of a minimised or
    // hidden window, the quick search or another page hides the sheet, and the secret goes.
    if (event->spontaneous())
        return;
    // Spontaneous hides, sent by the window system, have already returned above and keep the
    // secret. For any other hide, the timer stops so nothing is computed from the wiped field, and
    // the flag tells showEvent to decrypt again.
    m_timer->stop();
    // Masking before wiping means the secret comes back masked when it is decrypted again.
    m_secret->setSecretHidden(true);
    m_secret->wipe();
    m_concealed = true;
}

void TotpViewSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // std::exchange reads and clears the flag in one step. Only the first show after a concealing
    // hide decrypts again; the first show after construction does nothing more, because the
    // constructor already loaded the secret.
    if (!std::exchange(m_concealed, false))
        return;
    // loadSecret also computes the code at once, before the timer resumes.
    loadSecret();
    m_timer->start();
}

void TotpViewSheet::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    // Calls each stored getter on the current texts through its member pointer.
    for (const auto& [caption, message] : m_captions)
        caption->setText((texts.*message)());
    m_edit->setText(texts.totpEditAccount());
}
