/*
 * Imports a vault file: after the open dialog a background task reads the file and inspects
 * whether it needs a passcode, and back on the GUI thread checkPasscodeThenMerge ends in an error
 * snack bar, a direct merge, or a passcode dialog followed by the merge. g_running holds the tab
 * of the import under way so that a second start is ignored; finish, the merge's answer and the
 * passcode dialog's rejection clear it. A shared waiting dialog stays up over the reading and the
 * merge and is closed on each outcome.
 */
#include "screens/settings/vault_import_flow.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/links/merge_password_service.h"
#include "core/logging/log_categories.h"
#include "core/tasks/background_work.h"
#include "core/vault/import_file_reader.h"
#include "core/vault/import_passcode_check.h"
#include "platform/file_dialogs.h"
#include "platform/platform.h"
#include "screens/settings/import_passcode_dialog.h"
#include "ui/dialogs/waiting_dialog.h"
#include "ui/snack_bar/snack_bar.h"

#include <QPointer>
#include <memory>

namespace {

// The tab of the import that runs; null when none does, or when its tab went.
QPointer<QWidget> g_running;

// The file read and its passcode looked at, off the GUI thread.
struct ReadFile
{
    // Empty when the reader returned no text, which is reported as a file that does not exist.
    std::optional<QString> text;
    // Why the file could not be read, or why its content could not be looked at.
    QString readFailure;
    QString processFailure;
    // Engaged only when inspect returned; left empty after any earlier failure.
    std::optional<ImportPasscodeCheck> check;
};

// Each stage stops the next: a read that throws or yields no text leaves check empty, and an
// inspect that throws fills only processFailure.
ReadFile readAndInspect(const QString& path)
{
    ReadFile read;
    try {
        read.text = ImportFileReader::read(path);
    } catch (const std::exception& error) {
        read.readFailure = QString::fromUtf8(error.what());
        return read;
    }
    if (!read.text)
        return read;
    try {
        read.check.emplace(ImportPasscodeCheck::inspect(*read.text));
    } catch (const std::exception& error) {
        read.processFailure = QString::fromUtf8(error.what());
    }
    return read;
}

using Waiting = std::shared_ptr<WaitingDialog>;

// Closes the waiting dialog and frees the single-import slot, so the next start may run.
void finish(const Waiting& waiting)
{
    waiting->close();
    g_running.clear();
}

// The merge runs in the background with section as its context; its result string is kSuccess or a
// code that failureText turns into text, and either way the waiting dialog and the slot go first.
void merge(QWidget* section, QString text, const Waiting& waiting)
{
    MergePasswordService::mergeInBackground(section, std::move(text), [section, waiting](const QString& result) {
        finish(waiting);
        if (result == MergePasswordService::kSuccess)
            SnackBar::show(section, LocalizationsHolder::of(section).settingsImportSuccess(), SnackBarKind::Success);
        else
            SnackBar::show(section, VaultImportFlow::failureText(result), SnackBarKind::Error);
    });
}

// The checks run in this order: read failure, missing text, inspect failure; the switch reads
// read.check only after all three exits have been passed.
void checkPasscodeThenMerge(QWidget* section, ReadFile read, const Waiting& waiting)
{
    const AppLocalizations& texts = LocalizationsHolder::of(section);
    if (!read.readFailure.isEmpty()) {
        finish(waiting);
        qCWarning(lcSettings).noquote() << QStringLiteral("Import error: ") + read.readFailure;
        // A read failure stays up for the longest snack bar time; an inspect failure below uses
        // the default duration.
        SnackBar::show(section, texts.settingsImportError(read.readFailure), SnackBarKind::Error,
                       SnackBar::kMaxMilliseconds);
        return;
    }
    if (!read.text) {
        finish(waiting);
        SnackBar::show(section, texts.settingsFileDoesNotExist(), SnackBarKind::Error);
        return;
    }
    if (!read.processFailure.isEmpty()) {
        finish(waiting);
        qCWarning(lcSettings).noquote() << QStringLiteral("Process import error: ") + read.processFailure;
        SnackBar::show(section, texts.settingsImportProcessingError(read.processFailure), SnackBarKind::Error);
        return;
    }
    switch (read.check->verdict()) {
    case ImportPasscodeCheck::Verdict::NothingToCheck:
        merge(section, std::move(*read.text), waiting);
        return;
    case ImportPasscodeCheck::Verdict::AppSecretMissing:
        finish(waiting);
        SnackBar::show(section, texts.settingsImportVerifyPasscodeAppSecretMissing(), SnackBarKind::Error);
        return;
    case ImportPasscodeCheck::Verdict::DecryptionFailed:
        finish(waiting);
        SnackBar::show(section, texts.settingsImportVerifyPasscodeDecryptError(), SnackBarKind::Error);
        return;
    case ImportPasscodeCheck::Verdict::PasscodeRequired:
        break;
    }
    // The user types at leisure: no waiting dialog meanwhile, and the import goes on as running.
    waiting->close();
    // The expected passcode is taken out of the check and handed to the dialog; verified starts
    // the merge, rejected ends the import.
    auto* dialog = new ImportPasscodeDialog(section, read.check->takeExpectedPasscode());
    // The text is moved into the mutable lambda and from there into merge, with a new waiting
    // dialog since the first was closed; section as context drops the connection if the tab goes.
    QObject::connect(dialog, &ImportPasscodeDialog::verified, section,
                     [section, text = std::move(*read.text)]() mutable {
                         merge(section, std::move(text), std::make_shared<WaitingDialog>(section));
                     });
    // Cancelling the passcode frees the slot; nothing was merged.
    QObject::connect(dialog, &DialogCard::rejected, section, [] { g_running.clear(); });
    dialog->open();
}

} // namespace

// A running import, even one waiting for its passcode, makes start do nothing.
void VaultImportFlow::start(QWidget* section)
{
    if (g_running)
        return;
    const FileDialogRequest request{
        .title = LocalizationsHolder::of(section).settingsImportFilePickerTitle(),
        .suggestedName = {},
        .nameFilters = {QStringLiteral("JSON (*.json)")},
    };
    Platform::fileDialogs().openFile(request, {section, [section](const QString& path) {
                                                   // Checked again when the path arrives, since another
                                                   // picker's answer may have started an import
                                                   // meanwhile; an empty path ends the flow with no
                                                   // message.
                                                   if (path.isEmpty() || g_running)
                                                       return;
                                                   // The slot is taken before the background read
                                                   // starts, so later starts are refused until finish
                                                   // or rejection clears it.
                                                   g_running = section;
                                                   auto waiting = std::make_shared<WaitingDialog>(section);
                                                   // readAndInspect runs on the pool; its result comes
                                                   // back to checkPasscodeThenMerge with section as
                                                   // context.
                                                   BackgroundWork::run<ReadFile>(
                                                       section, [path] { return readAndInspect(path); },
                                                       [section, waiting](ReadFile read) {
                                                           checkPasscodeThenMerge(section, std::move(read), waiting);
                                                       });
                                               }});
}

// Any result matching none of the four codes gives the generic unknown-error text.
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
