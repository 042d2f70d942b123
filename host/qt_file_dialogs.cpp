/*
 * Opens Qt file dialogs for saving and for opening through one shared helper. The two entry points
 * differ only in accept mode. Each dialog is shown window-modally with open() and answers through
 * its reply once it finishes.
 */
#include "qt_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace {

void openDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode, AsyncReply<QString> reply)
{
    auto* dialog = new QFileDialog(QApplication::activeWindow(), request.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(mode);
    // Saving accepts a name that does not exist yet; opening needs an existing file.
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilters(request.nameFilters);
    if (mode == QFileDialog::AcceptSave) {
        // The default suffix comes from the suggested name: with "notes.txt", a typed "draft"
        // becomes "draft.txt".
        dialog->setDefaultSuffix(QFileInfo(request.suggestedName).suffix());
        dialog->selectFile(request.suggestedName);
    }
    // Exactly one answer: the chosen path, or the empty text when the dialog closes otherwise.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, reply](int result) {
        const QStringList files = dialog->selectedFiles();
        reply(result == QDialog::Accepted && !files.isEmpty() ? files.constFirst() : QString());
    });
    dialog->open();
}

} // namespace

void QtFileDialogs::saveFile(const FileDialogRequest& request, AsyncReply<QString> reply)
{
    openDialog(request, QFileDialog::AcceptSave, std::move(reply));
}

void QtFileDialogs::openFile(const FileDialogRequest& request, AsyncReply<QString> reply)
{
    openDialog(request, QFileDialog::AcceptOpen, std::move(reply));
}
