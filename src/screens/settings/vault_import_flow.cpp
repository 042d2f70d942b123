#include "screens/settings/vault_import_flow.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/links/merge_password_service.h"
#include "core/logging/log_categories.h"
#include "core/vault/import_file_reader.h"
#include "core/vault/import_passcode_check.h"
#include "platform/file_dialogs.h"
#include "platform/platform.h"
#include "screens/settings/import_passcode_dialog.h"
#include "ui/snack_bar/snack_bar.h"

namespace {

void merge(QWidget* section, const QString& text)
{
    const QString result = MergePasswordService::mergeImportedPasswords(text);
    if (result == MergePasswordService::kSuccess)
        SnackBar::show(section, LocalizationsHolder::of(section).settingsImportSuccess(), SnackBarKind::Success);
    else
        SnackBar::show(section, VaultImportFlow::failureText(result), SnackBarKind::Error);
}

void checkPasscodeThenMerge(QWidget* section, const QString& text)
{
    const AppLocalizations& texts = LocalizationsHolder::of(section);
    ImportPasscodeCheck check = ImportPasscodeCheck::inspect(text);
    switch (check.verdict()) {
    case ImportPasscodeCheck::Verdict::NothingToCheck:
        merge(section, text);
        return;
    case ImportPasscodeCheck::Verdict::AppSecretMissing:
        SnackBar::show(section, texts.settingsImportVerifyPasscodeAppSecretMissing(), SnackBarKind::Error);
        return;
    case ImportPasscodeCheck::Verdict::DecryptionFailed:
        SnackBar::show(section, texts.settingsImportVerifyPasscodeDecryptError(), SnackBarKind::Error);
        return;
    case ImportPasscodeCheck::Verdict::PasscodeRequired:
        break;
    }
    auto* dialog = new ImportPasscodeDialog(section, check.takeExpectedPasscode());
    QObject::connect(dialog, &ImportPasscodeDialog::verified, section, [section, text] { merge(section, text); });
    dialog->open();
}

} // namespace

void VaultImportFlow::start(QWidget* section)
{
    const FileDialogRequest request{
        .title = LocalizationsHolder::of(section).settingsImportFilePickerTitle(),
        .suggestedName = {},
        .nameFilters = {QStringLiteral("JSON (*.json)")},
    };
    Platform::fileDialogs().openFile(
        request, {section, [section](const QString& path) {
                      if (path.isEmpty())
                          return;
                      const AppLocalizations& texts = LocalizationsHolder::of(section);
                      std::optional<QString> text;
                      try {
                          text = ImportFileReader::read(path);
                      } catch (const std::exception& error) {
                          const QString cause = QString::fromUtf8(error.what());
                          qCWarning(lcSettings).noquote() << QStringLiteral("Import error: ") + cause;
                          SnackBar::show(section, texts.settingsImportError(cause), SnackBarKind::Error,
                                         SnackBar::kMaxMilliseconds);
                          return;
                      }
                      if (!text)
                          SnackBar::show(section, texts.settingsFileDoesNotExist(), SnackBarKind::Error);
                      else
                          process(section, *text);
                  }});
}

void VaultImportFlow::process(QWidget* section, const QString& text)
{
    try {
        checkPasscodeThenMerge(section, text);
    } catch (const std::exception& error) {
        const QString cause = QString::fromUtf8(error.what());
        qCWarning(lcSettings).noquote() << QStringLiteral("Process import error: ") + cause;
        SnackBar::show(section, LocalizationsHolder::of(section).settingsImportProcessingError(cause),
                       SnackBarKind::Error);
    }
}

QString VaultImportFlow::failureText(const QString& mergeResult)
{
    if (mergeResult == MergePasswordService::kInvalidJson)
        return QStringLiteral("Invalid JSON file format");
    if (mergeResult == MergePasswordService::kDecryptionFailed)
        return QStringLiteral(
            "Failed to decrypt imported passwords. Please ensure the file was exported from this app.");
    if (mergeResult == MergePasswordService::kInvalidStructure)
        return QStringLiteral("Invalid data structure in import file");
    if (mergeResult == MergePasswordService::kSaveFailed)
        return QStringLiteral("Failed to save imported passwords");
    return QStringLiteral("Unknown error occurred");
}
