#include "qt_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace {

void openDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode, AsyncReply<QString> reply)
{
    auto* dialog = new QFileDialog(QApplication::activeWindow(), request.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.nameFilters.isEmpty())
        dialog->setNameFilters(request.nameFilters);
    if (!request.suggestedName.isEmpty())
        dialog->selectFile(request.suggestedName);
    // Exactly one answer: the chosen file, or the empty text when the dialog closes without one.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [reply, answered](const QString& path) {
        *answered = true;
        reply(path);
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [reply, answered] {
        if (!*answered)
            reply(QString());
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
