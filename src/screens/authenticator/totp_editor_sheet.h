#pragma once

#include "core/totp/totp_account_draft.h"
#include "core/totp/totp_editor_kept.h"
#include "core/totp/totp_item.h"

#include <QWidget>
#include <functional>
#include <optional>

class AppLocalizations;
class QLineEdit;
class QPushButton;
class QTimer;
class TextLabel;
class TotpCodeDisplay;
class TotpSecretField;

// Adds one authenticator account or edits an existing one: names, the secret as Base32 text or an
// "otpauth://" link with a live preview, a generated secret, a secret taken from a QR image or
// text file, the link to a vault entry, and deletion. The content of a bottom sheet; it answers
// storeChanged() after it saved, linked, unlinked or deleted. Nothing reaches the store before, and
// an edit stores only what the user changed, onto the account as it is stored by then. When the
// lock or the app's end takes it, it keeps what it holds (TotpEditorKept) for the sheet made again
// after the unlock.
class TotpEditorSheet : public QWidget
{
    Q_OBJECT

public:
    explicit TotpEditorSheet(std::optional<TotpItem> existing, QWidget* parent = nullptr);
    // The sheet as the lock found it.
    explicit TotpEditorSheet(const TotpEditorKept& kept, QWidget* parent = nullptr);

    // The account the form describes, with the issuer and label to store. Throws FormatError for a
    // secret that cannot be stored.
    TotpAccountDraft parseDraft() const;
    // Whether a field holds other text than the sheet opened with: the account's names and secret,
    // or nothing for a new account.
    bool holdsChanges() const;

signals:
    void storeChanged();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // How a plain Base32 secret in the form computes its codes: with the settings of the file it
    // came from, else as the existing account does, else with the defaults.
    void applyParameters(TotpAccountDraft& draft) const;
    static bool carriesCodeSettings(const QString& text);
    void loadExistingSecret();
    // Seals the secret field's text, keeps it with the other fields, and wipes the field.
    void keepThroughLock();
    void updatePreview();
    void save();
    void linkVault();
    void unlinkVault();
    void deleteExisting();
    void generate();
    void importSecretFromFile();
    void takeImportedText(const QString& text, bool fromImage);
    void copySecret();
    // Shows `message` of the catalogue until the input changes.
    void showError(QString (AppLocalizations::*message)() const);
    // A secret or link the form cannot use.
    void showInvalidSecret();
    // A change the store did not take.
    void showNotSaved();
    // Runs `store`, which answers whether the account was stored; a refusal, an account gone or a
    // failing store says the change was not saved and gives the form back.
    bool stored(const std::function<bool()>& store);
    void setBusy(bool busy);
    // The account as stored now with what the form changed since it opened, and only that: a sync
    // may have renamed the account or given it a new secret meanwhile, which a field the user left
    // alone must not take back. None when the account is no longer stored.
    std::optional<TotpItem> updatedItem(const TotpAccountDraft& draft) const;
    // Whether the draft computes other codes than the account as it opened.
    bool secretChanged(const TotpAccountDraft& draft) const;
    void retranslate();

    std::optional<TotpItem> m_existing;
    // The code settings of a link or export a file brought, kept while the field holds its secret.
    std::optional<TotpCodeSettings> m_imported;
    // Where an earlier run kept this sheet in the store; the lock keeps it so again.
    QString m_storedAs;
    QLineEdit* m_issuer;
    QLineEdit* m_label;
    TotpSecretField* m_secret;
    QPushButton* m_generate;
    QPushButton* m_importFile;
    QWidget* m_preview;
    TotpCodeDisplay* m_previewCode;
    TextLabel* m_previewRemaining;
    TextLabel* m_error;
    TextLabel* m_linkedTo = nullptr;
    QPushButton* m_linkButton = nullptr;
    QPushButton* m_save;
    QPushButton* m_delete = nullptr;
    QList<QPair<TextLabel*, QString (AppLocalizations::*)() const>> m_captions;
    QTimer* m_timer;
    int m_previewSeconds = 30;
    bool m_busy = false;
    // The catalogue's text the error shows; null while none is shown.
    QString (AppLocalizations::*m_errorText)() const = nullptr;
};
