/*
 * Edits a stored authenticator account or creates a new one: issuer, label and secret fields, a
 * live preview of the code, generate and import tools, link and unlink to a vault entry, save and
 * delete. Each change to the secret field drops settings brought in by an import and recomputes
 * the preview, which a one-second timer also refreshes while the sheet is shown. Saving parses the
 * field into a draft, either an otpauth link or a bare Base32 secret with settings from an import,
 * the account or the defaults, then stores it and emits storeChanged. On the lock's request the
 * sheet seals its secret into TotpEditorKept and wipes the field, and the second constructor
 * rebuilds the sheet from that.
 */
#include "screens/authenticator/totp_editor_sheet.h"

#include "app_localizations.h"
#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/l10n/localizations_holder.h"
#include "core/logging/log_categories.h"
#include "core/text/format_error.h"
#include "core/totp/totp_service.h"
#include "core/totp/totp_store.h"
#include "core/vault/open_edits.h"
#include "screens/authenticator/totp_code_display.h"
#include "screens/authenticator/totp_copy.h"
#include "screens/authenticator/totp_import_files.h"
#include "screens/authenticator/totp_secret_field.h"
#include "screens/authenticator/totp_sheet_fields.h"
#include "screens/authenticator/totp_sheet_layout.h"
#include "screens/authenticator/vault_entry_picker.h"
#include "ui/controls/form_submit.h"
#include "ui/controls/text_label.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/snack_bar/snack_bar.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLatin1StringView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

// A Base32 secret as it is stored: upper case, without the spaces it is often written with.
QString cleanedSecret(QString secret)
{
    // Example: "jbsw y3dp" becomes "JBSWY3DP". Only spaces are removed; other separators stay in
    // the text.
    return std::move(secret).toUpper().remove(QLatin1Char(' '));
}

bool isLink(const QString& text)
{
    // Only the case-insensitive prefix is tested, so any text beginning "otpauth" goes to the link
    // parser, which then decides whether it is valid.
    return text.toLower().startsWith(QLatin1String("otpauth"));
}

QPushButton* iconButton(AppIcon icon, const char* name)
{
    // Created without a parent; the tools layout reparents it once it is added.
    auto* button = new QPushButton;
    button->setObjectName(QLatin1String(name));
    button->setIcon(AppIcons::icon(icon, AppColors::primary()));
    return button;
}

} // namespace

TotpEditorSheet::TotpEditorSheet(std::optional<TotpItem> existing, QWidget* parent)
    : QWidget(parent), m_existing(std::move(existing)), m_issuer(new QLineEdit), m_label(new QLineEdit),
      m_secret(new TotpSecretField), m_generate(iconButton(AppIcon::Sparkle, "totpEditorGenerate")),
      m_importFile(iconButton(AppIcon::Attachment, "totpEditorImportFile")), m_preview(new QWidget),
      m_previewCode(new TotpCodeDisplay(false)),
      m_previewRemaining(new TextLabel(TextRole::Caption, AppColors::onSurfaceVariant())),
      m_error(new TextLabel(TextRole::Body, AppColors::error())), m_save(new QPushButton), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("totpEditorSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    m_issuer->setObjectName(QStringLiteral("totpEditorIssuer"));
    m_label->setObjectName(QStringLiteral("totpEditorLabel"));
    m_secret->setObjectName(QStringLiteral("totpEditorSecret"));
    // Only the names are filled here. The stored secret comes in loadExistingSecret, at the end,
    // once the preview widgets exist.
    if (m_existing) {
        m_issuer->setText(m_existing->issuer);
        m_label->setText(m_existing->label);
    }
    // Each caption is kept together with the localization getter that fills it, so retranslate can
    // refill all of them after a language change.
    m_captions.append({TotpSheetFields::addCaptioned(layout, m_issuer), &AppLocalizations::totpIssuer});
    m_captions.append({TotpSheetFields::addCaptioned(layout, m_label), &AppLocalizations::totpLabel});
    m_captions.append({TotpSheetFields::addCaptioned(layout, m_secret), &AppLocalizations::totpSecret});
    // A file's code settings belong to the secret it brought: any other text in the field computes
    // with the account's own settings again.
    connect(m_secret, &QLineEdit::textChanged, this, [this] { m_imported.reset(); });
    // Connected after the lambda that resets m_imported, and Qt calls slots in connection order,
    // so the preview already computes without the dropped import's settings.
    connect(m_secret, &QLineEdit::textChanged, this, &TotpEditorSheet::updatePreview);
    connect(m_secret, &TotpSecretField::copyRequested, this, &TotpEditorSheet::copySecret);
    // The cast gives the list one element type; TotpSecretField is used here as the QLineEdit it
    // derives from.
    for (QLineEdit* field : {m_issuer, m_label, static_cast<QLineEdit*>(m_secret)}) {
        // The error speaks of what was saved; it stays until the user changes that.
        connect(field, &QLineEdit::textChanged, this, [this] {
            m_errorText = nullptr;
            m_error->hide();
        });
        // Enter in any of the three fields presses Save.
        FormSubmit::pressOnEnter(field, m_save);
    }

    auto* tools = new QHBoxLayout;
    tools->setSpacing(12);
    tools->addWidget(m_generate);
    tools->addWidget(m_importFile);
    tools->addStretch(1);
    layout->addLayout(tools);
    connect(m_generate, &QPushButton::clicked, this, &TotpEditorSheet::generate);
    connect(m_importFile, &QPushButton::clicked, this, &TotpEditorSheet::importSecretFromFile);

    m_preview->setObjectName(QStringLiteral("totpEditorPreview"));
    auto* previewLayout = new QVBoxLayout(m_preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(4);
    previewLayout->addWidget(m_previewCode);
    previewLayout->addWidget(m_previewRemaining);
    // Hidden until updatePreview manages to compute a code.
    m_preview->hide();
    layout->addWidget(m_preview);

    m_error->setObjectName(QStringLiteral("totpEditorError"));
    m_error->hide();
    layout->addWidget(m_error);

    // Link controls exist only for a stored account, since linking goes through updatedItem, which
    // looks the account up by its id. A linked account gets a caption naming its entry and an
    // Unlink button; an unlinked one gets a Link button.
    if (m_existing) {
        if (m_existing->isLinked()) {
            m_linkedTo = new TextLabel(TextRole::Caption, AppColors::onSurfaceVariant());
            m_linkedTo->setObjectName(QStringLiteral("totpEditorLinkedTo"));
            layout->addWidget(m_linkedTo);
            m_linkButton = new QPushButton(AppIcons::icon(AppIcon::LinkOff, AppColors::primary()), {});
            m_linkButton->setObjectName(QStringLiteral("totpEditorUnlink"));
            connect(m_linkButton, &QPushButton::clicked, this, &TotpEditorSheet::unlinkVault);
        } else {
            m_linkButton = new QPushButton(AppIcons::icon(AppIcon::Link, AppColors::primary()), {});
            m_linkButton->setObjectName(QStringLiteral("totpEditorLink"));
            connect(m_linkButton, &QPushButton::clicked, this, &TotpEditorSheet::linkVault);
        }
        AppTheme::setButtonVariant(m_linkButton, ButtonVariant::Text);
        layout->addWidget(m_linkButton, 0, Qt::AlignLeading);
    }

    // Decides the button styles and their order: Delete before Save on desktop, after it
    // elsewhere.
    const bool desktop = TotpSheetLayout::isDesktop(parent);
    m_save->setObjectName(QStringLiteral("totpEditorSave"));
    TotpSheetLayout::styleFilled(m_save, desktop, {180, 48});
    connect(m_save, &QPushButton::clicked, this, &TotpEditorSheet::save);
    QList<QPushButton*> actions{m_save};
    if (m_existing) {
        m_delete = new QPushButton(AppIcons::icon(AppIcon::Delete, AppColors::error()), {});
        m_delete->setObjectName(QStringLiteral("totpEditorDelete"));
        TotpSheetLayout::styleOutlined(m_delete, desktop, AppColors::error());
        connect(m_delete, &QPushButton::clicked, this, &TotpEditorSheet::deleteExisting);
        actions = desktop ? QList<QPushButton*>{m_delete, m_save} : QList<QPushButton*>{m_save, m_delete};
    }
    layout->addWidget(TotpSheetLayout::actions(actions, desktop));

    m_timer->setObjectName(QStringLiteral("totpEditorPreviewTick"));
    // A one-second tick keeps the previewed code and its remaining seconds current; showEvent
    // starts it and hideEvent stops it.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TotpEditorSheet::updatePreview);
    retranslate();
    // Fills the secret field from the stored secret, which also runs the first preview.
    if (m_existing)
        loadExistingSecret();
    // Every sheet answers the lock's request, and keep holds a single slot, so a later answer
    // replaces an earlier one.
    connect(&OpenEdits::instance(), &OpenEdits::keepThroughLockRequested, this, &TotpEditorSheet::keepThroughLock);
}

// The delegated constructor first loads the opened account's stored secret; the kept texts below
// then overwrite the names and the secret.
TotpEditorSheet::TotpEditorSheet(const TotpEditorKept& kept, QWidget* parent) : TotpEditorSheet(kept.opened, parent)
{
    m_issuer->setText(kept.issuer);
    m_label->setText(kept.label);
    // When the sealed secret cannot be opened, the field is wiped, so it does not show the stored
    // secret from the delegated constructor as if the user had typed it.
    try {
        const SecretBuffer secret = EncryptionService::decryptPassword(kept.sealedSecret);
        m_secret->setText(QString::fromUtf8(secret.data(), secret.size()));
    } catch (const std::exception&) {
        m_secret->wipe();
    }
    // After the text, whose change drops a file's settings.
    m_imported = kept.imported;
    m_storedAs = kept.storedAs;
    // Computes the preview with the restored settings; the field's change above ran it before they
    // were set back.
    updatePreview();
}

void TotpEditorSheet::keepThroughLock()
{
    // The sealed secret stays empty unless encryption succeeds below.
    TotpEditorKept kept{m_existing, m_issuer->text(), m_label->text(), {}, m_imported, m_storedAs};
    try {
        kept.sealedSecret = EncryptionService::encryptPassword(m_secret->text());
    } catch (const std::exception&) {
        // Without the key nothing can be kept of the secret; the names still are.
        qCWarning(lcLock).noquote() << QStringLiteral("The editor's secret could not be kept through the lock");
    }
    // Wiped whether or not sealing worked, so the plain secret does not stay in the widget across
    // the lock.
    m_secret->wipe();
    // Replaces any sheet that is already waiting.
    TotpEditorKept::keep(std::move(kept));
}

void TotpEditorSheet::loadExistingSecret()
{
    try {
        const SecretBuffer secret = EncryptionService::decryptPassword(m_existing->encryptedSecret);
        // If decryption throws, setText is skipped and the field stays empty.
        m_secret->setText(QString::fromLatin1(secret.data(), secret.size()));
    } catch (const std::exception&) {
        // The field stays empty; Save then asks for a secret.
    }
    updatePreview();
}

void TotpEditorSheet::updatePreview()
{
    // Trimmed so surrounding whitespace does not defeat the link test or the Base32 check.
    const QString secret = m_secret->text().trimmed();
    QString code;
    // The fallback count applies only when no code comes out, in which case the preview is hidden
    // anyway.
    int seconds = 30;
    if (!secret.isEmpty()) {
        try {
            TotpAccountDraft record;
            // A link carries its own algorithm, digits and period; a bare secret takes them from
            // applyParameters.
            if (isLink(secret)) {
                record = TotpService::parseOtpAuthUri(secret);
            } else {
                record.secret = secret;
                applyParameters(record);
            }
            // A secret that is not valid Base32 leaves the code empty and so hides the preview.
            if (TotpService::isValidBase32(record.secret)) {
                code = TotpService::generateCode(record.secret, record.algorithm, record.digits, record.period);
                seconds = TotpService::remainingSeconds(record.period);
            }
        } catch (const std::exception&) {
            // A parse or generation error also hides the preview instead of leaving an older code
            // on screen.
            code.clear();
        }
    }
    // Kept so that retranslate renders the same count after a language change.
    m_previewSeconds = seconds;
    m_previewCode->setCode(code);
    m_previewRemaining->setText(LocalizationsHolder::of(this).totpRemainingSeconds(seconds));
    m_preview->setVisible(!code.isEmpty());
}

// Throws FormatError for an HOTP link or an invalid secret, and each caller catches that as
// std::exception and shows the invalid-secret message. Non-empty name fields override the names a
// link carries. Example: a link whose issuer is "Example" with the issuer field left empty keeps
// "Example".
TotpAccountDraft TotpEditorSheet::parseDraft() const
{
    const QString secret = m_secret->text().trimmed();
    TotpAccountDraft draft;
    if (isLink(secret)) {
        draft = TotpService::parseOtpAuthUri(secret);
        if (draft.isHotp)
            throw FormatError("HOTP not supported");
    } else {
        if (!TotpService::isValidBase32(secret))
            throw FormatError("Invalid secret");
        // Validation ran on the trimmed text; only the stored form is upper-cased and stripped of
        // spaces.
        draft.secret = cleanedSecret(secret);
        applyParameters(draft);
    }
    const QString label = m_label->text().trimmed();
    const QString issuer = m_issuer->text().trimmed();
    if (!label.isEmpty())
        draft.label = label;
    if (!issuer.isEmpty())
        draft.issuer = issuer;
    return draft;
}

// Compares the raw field texts with what the sheet opened with, so even added whitespace counts as
// a change. For a stored account the secret is decrypted again for the comparison.
bool TotpEditorSheet::holdsChanges() const
{
    if (m_issuer->text() != (m_existing ? m_existing->issuer : QString()) ||
        m_label->text() != (m_existing ? m_existing->label : QString()))
        return true;
    if (!m_existing)
        return !m_secret->text().isEmpty();
    try {
        const SecretBuffer opened = EncryptionService::decryptPassword(m_existing->encryptedSecret);
        return m_secret->text() != QLatin1StringView(opened.data(), opened.size());
    } catch (const std::exception&) {
        // The field opened empty.
        return !m_secret->text().isEmpty();
    }
}

// Settings come from an import first, then from the opened account, then from the defaults.
void TotpEditorSheet::applyParameters(TotpAccountDraft& draft) const
{
    if (m_imported) {
        draft.algorithm = m_imported->algorithm;
        draft.digits = m_imported->digits;
        draft.period = m_imported->period;
        return;
    }
    draft.algorithm = m_existing ? m_existing->algorithm : TotpParameters::kDefaultAlgorithm;
    draft.digits = m_existing ? m_existing->digits : TotpParameters::kDefaultDigits;
    draft.period = m_existing ? m_existing->period : TotpParameters::kDefaultPeriod;
}

// Reloads the account from the store by id, so anything stored since the sheet opened is kept.
// Only the parts the user changed are written over it, and it returns nullopt when the account is
// gone. Requires m_existing.
std::optional<TotpItem> TotpEditorSheet::updatedItem(const TotpAccountDraft& draft) const
{
    std::optional<TotpItem> item = TotpStore::findById(m_existing->id);
    if (!item)
        return std::nullopt;
    // Compared with the account as the sheet opened it, not with the reloaded one, so an untouched
    // name does not overwrite a newer stored one.
    if (draft.issuer != m_existing->issuer)
        item->issuer = draft.issuer;
    if (draft.label != m_existing->label)
        item->label = draft.label;
    // The secret is encrypted again only when it or its settings changed; otherwise the stored
    // ciphertext stays as it is.
    if (secretChanged(draft)) {
        item->encryptedSecret = EncryptionService::encryptPassword(draft.secret);
        item->algorithm = draft.algorithm;
        item->digits = draft.digits;
        item->period = draft.period;
    }
    return item;
}

bool TotpEditorSheet::secretChanged(const TotpAccountDraft& draft) const
{
    // Changed settings answer without decrypting anything.
    if (draft.algorithm != m_existing->algorithm || draft.digits != m_existing->digits ||
        draft.period != m_existing->period)
        return true;
    try {
        const SecretBuffer opened = EncryptionService::decryptPassword(m_existing->encryptedSecret);
        // Cleaned as the form cleans what it stores.
        QString cleaned = cleanedSecret(QString::fromLatin1(opened.data(), opened.size()));
        const bool changed = cleaned != draft.secret;
        // Discards the plain copy of the stored secret once the comparison is made.
        SecureBytes::discard(cleaned);
        return changed;
    } catch (const std::exception&) {
        // A stored secret that cannot be opened counts as changed, so the form's secret is
        // written.
        return true;
    }
}

void TotpEditorSheet::save()
{
    // Guards against a second submit, for example from Enter followed by a click, while one is
    // running.
    if (m_busy)
        return;
    setBusy(true);
    m_errorText = nullptr;
    m_error->hide();
    TotpAccountDraft draft;
    try {
        // Errors in the form are reported before anything touches the store, and busy is cleared
        // so the user can correct them.
        draft = parseDraft();
    } catch (const std::exception&) {
        showInvalidSecret();
        setBusy(false);
        return;
    }
    // The secret is good from here on: what fails now is the store refusing the change, or the
    // account gone from it.
    const bool done = stored([&] {
        if (!m_existing) {
            TotpStore::addFromDraft(draft);
            return true;
        }
        const std::optional<TotpItem> item = updatedItem(draft);
        if (!item)
            return false;
        // A linked account's edit is stored with its link writing the entry's `totpId` again, as one
        // change: the message of a refusal is then true of both.
        if (item->isLinked())
            TotpStore::update(*item, {*item->linkedCategory, *item->linkedTitle});
        else
            TotpStore::update(*item);
        return true;
    });
    // After a successful store busy stays set, so Save remains disabled.
    if (done)
        emit storeChanged();
}

// Turns a throw from the store into a refusal. On failure it shows the not-saved message and
// clears busy; on success it leaves busy set.
bool TotpEditorSheet::stored(const std::function<bool()>& store)
{
    bool done = false;
    try {
        done = store();
    } catch (const std::exception&) {
        // A store that fails is told as one that refuses.
    }
    if (!done) {
        showNotSaved();
        setBusy(false);
    }
    return done;
}

// The secret is checked before the picker opens, so a bad one is reported at once. The draft is
// captured by value because the picker answers later, and the link is stored together with the
// form's current edits.
void TotpEditorSheet::linkVault()
{
    if (m_busy)
        return;
    TotpAccountDraft draft;
    try {
        draft = parseDraft();
    } catch (const std::exception&) {
        showInvalidSecret();
        return;
    }
    pickVaultEntry(this, [this, draft](std::optional<VaultEntryRef> entry) {
        // A cancelled pick changes nothing and never sets busy.
        if (!entry)
            return;
        setBusy(true);
        m_errorText = nullptr;
        m_error->hide();
        const bool done = stored([&] {
            const std::optional<TotpItem> item = updatedItem(draft);
            if (item)
                TotpStore::update(*item, *entry);
            return item.has_value();
        });
        if (done)
            emit storeChanged();
    });
}

// Stores only the removal of the link; edits still in the fields are not saved with it.
void TotpEditorSheet::unlinkVault()
{
    try {
        TotpStore::unlink(m_existing->id);
    } catch (const std::exception&) {
        showNotSaved();
        return;
    }
    emit storeChanged();
}

// The account is removed only after the user confirms in the destructive dialog.
void TotpEditorSheet::deleteExisting()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    auto* dialog = new ConfirmDialog(this, texts.commonDelete(), texts.totpDeleteConfirm(), texts.commonCancel(),
                                     texts.commonDelete(), ConfirmDialog::Style::Destructive);
    dialog->setObjectName(QStringLiteral("totpDeleteDialog"));
    connect(dialog, &ConfirmDialog::confirmed, this, [this] {
        try {
            TotpStore::remove(m_existing->id);
        } catch (const std::exception&) {
            showNotSaved();
            return;
        }
        emit storeChanged();
    });
    dialog->open();
}

// An empty field is filled at once; otherwise the user confirms first, so a secret already typed
// is not lost. The new text also drops any imported settings.
void TotpEditorSheet::generate()
{
    const auto replace = [this] {
        m_secret->setText(TotpService::generateSecret());
        updatePreview();
    };
    if (m_secret->text().trimmed().isEmpty()) {
        replace();
        return;
    }
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    auto* dialog = new ConfirmDialog(this, texts.totpGenerateReplaceTitle(), texts.totpGenerateReplaceMessage(),
                                     texts.commonCancel(), texts.totpGenerateReplaceConfirm());
    dialog->setObjectName(QStringLiteral("totpGenerateReplaceDialog"));
    connect(dialog, &ConfirmDialog::confirmed, this, replace);
    dialog->open();
}

void TotpEditorSheet::importSecretFromFile()
{
    // An empty path means the picker was cancelled. Images are read as a QR code asynchronously;
    // any other file is read as text, and an unreadable one becomes empty text.
    TotpImportFiles::pick(this, [this](const QString& path) {
        if (path.isEmpty())
            return;
        if (TotpService::isImportImageFileName(path)) {
            TotpImportFiles::readQrFromImageAsync(this, path,
                                                  [this](const QString& text) { takeImportedText(text, true); });
            return;
        }
        takeImportedText(TotpImportFiles::readText(path).value_or(QString()), false);
    });
}

// Searches the whole text, case-insensitively, so a link anywhere in a file counts.
bool TotpEditorSheet::carriesCodeSettings(const QString& text)
{
    return text.contains(QLatin1String("otpauth://"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("otpauth-migration://"), Qt::CaseInsensitive);
}

// Fills the form from one imported account. Empty text gets an invalid-QR or invalid-secret
// message depending on the source, several accounts are refused because the sheet edits only one,
// and a parse error shows the invalid-secret message.
void TotpEditorSheet::takeImportedText(const QString& text, bool fromImage)
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    if (text.trimmed().isEmpty()) {
        SnackBar::show(this, fromImage ? texts.totpInvalidQr() : texts.totpInvalidSecret());
        return;
    }
    try {
        const QList<TotpAccountDraft> accounts = TotpService::parseImportText(text).accounts;
        if (accounts.size() > 1) {
            SnackBar::show(this, texts.totpImportManyFromFile(accounts.size()));
            return;
        }
        if (accounts.isEmpty()) {
            SnackBar::show(this, texts.totpImportNone());
            return;
        }
        const TotpAccountDraft& account = accounts.first();
        if (!account.issuer.isEmpty())
            m_issuer->setText(account.issuer);
        if (!account.label.isEmpty())
            m_label->setText(account.label);
        // A bare secret carries no code settings, so the account keeps its own; a link or an
        // export names the settings its service computes codes with.
        m_secret->setText(account.secret);
        // Example: a link naming 8 digits and a 60-second period keeps them, while a bare secret
        // from a text file uses the account's own settings.
        m_imported = carriesCodeSettings(text)
                         ? std::optional(TotpCodeSettings{account.algorithm, account.digits, account.period})
                         : std::nullopt;
        updatePreview();
    } catch (const std::exception&) {
        SnackBar::show(this, texts.totpInvalidSecret());
    }
}

void TotpEditorSheet::copySecret()
{
    // The trimmed text is copied; an empty field copies nothing and shows no message.
    const QString secret = m_secret->text().trimmed();
    if (!secret.isEmpty())
        copyTotpText(this, secret, LocalizationsHolder::of(this).totpSecretCopied());
}

// Remembers the getter, not the text, so retranslate can show the same error in a new language.
void TotpEditorSheet::showError(QString (AppLocalizations::*message)() const)
{
    m_errorText = message;
    m_error->setText((LocalizationsHolder::of(this).*message)());
    m_error->show();
}

void TotpEditorSheet::showInvalidSecret()
{
    showError(&AppLocalizations::totpInvalidSecret);
}

void TotpEditorSheet::showNotSaved()
{
    showError(&AppLocalizations::vaultSaveFailed);
}

// The link button is enabled and disabled only while it offers to link; an Unlink button is left
// enabled.
void TotpEditorSheet::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setEnabled(!busy);
    if (m_linkButton && m_existing && !m_existing->isLinked())
        m_linkButton->setEnabled(!busy);
}

void TotpEditorSheet::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TotpEditorSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A minimised window still counts as shown when a sheet opens in it.
    if (window()->isMinimized())
        return;
    // Refreshed at once so the preview does not wait a second for the first tick.
    updatePreview();
    m_timer->start();
}

void TotpEditorSheet::hideEvent(QHideEvent* event)
{
    // Another tab, the tray or a minimised window: the preview turns for nobody. What was typed
    // stays in the field.
    m_timer->stop();
    QWidget::hideEvent(event);
}

void TotpEditorSheet::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    for (const auto& [caption, message] : m_captions)
        caption->setText((texts.*message)());
    m_secret->setPlaceholderText(texts.totpSecretHint());
    m_generate->setText(texts.totpGenerateSecret());
    m_importFile->setText(texts.totpPickQrImage());
    m_save->setText(texts.totpSave());
    if (m_delete)
        m_delete->setText(texts.commonDelete());
    if (m_linkedTo)
        m_linkedTo->setText(texts.totpLinkedTo(*m_existing->linkedCategory, *m_existing->linkedTitle));
    if (m_linkButton)
        m_linkButton->setText(m_existing->isLinked() ? texts.totpUnlinkVault() : texts.totpLinkVault());
    // Only an error still on screen is translated again; m_errorText is null once the user edits a
    // field.
    if (m_errorText)
        m_error->setText((texts.*m_errorText)());
    m_previewRemaining->setText(texts.totpRemainingSeconds(m_previewSeconds));
}
