/*
 * Exports the vault to a JSON file the user picks: the document is built first, then the platform
 * save dialog is asked for a path with a name made from the local time, the document is written
 * there and a success dialog shows the path. A failure to build or to write is logged under
 * lcSettings and shown as an error snack bar carrying the exception's message; an absent document
 * gives a warning instead, and no dialog opens.
 */
#include "screens/settings/vault_export_flow.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/logging/log_categories.h"
#include "core/vault/vault_export.h"
#include "platform/clock.h"
#include "platform/file_dialogs.h"
#include "platform/platform.h"
#include "screens/settings/info_dialog.h"
#include "ui/controls/text_label.h"
#include "ui/snack_bar/snack_bar.h"

#include <QVBoxLayout>

namespace {

// The exception text is read as UTF-8, logged with an English prefix, and shown inside the
// localized error text for SnackBar::kMaxMilliseconds.
void reportFailure(QWidget* section, const char* error)
{
    const QString text = QString::fromUtf8(error);
    qCWarning(lcSettings).noquote() << QStringLiteral("Export error: ") + text;
    SnackBar::show(section, LocalizationsHolder::of(section).settingsExportError(text), SnackBarKind::Error,
                   SnackBar::kMaxMilliseconds);
}

// The dialog body stacks four labels with no margins and 8 pixels between them: the message, the
// location heading, the path and an italic note.
void showSuccess(QWidget* section, const QString& path)
{
    const AppLocalizations& texts = LocalizationsHolder::of(section);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* message = new TextLabel(texts.settingsExportSuccessMessage(), TextRole::Body, AppColors::onSurface());
    auto* location = new TextLabel(texts.settingsExportFileLocation(), TextRole::BodyStrong, AppColors::onSurface());
    // An empty path shows the localized not-available text rather than a blank line.
    auto* pathLabel = new TextLabel(path.isEmpty() ? texts.settingsNotAvailable() : path, TextRole::Caption,
                                    AppColors::onSurfaceVariant());
    pathLabel->setObjectName(QStringLiteral("settingsExportPath"));
    // The path can be selected by mouse or keyboard, so the user can copy it.
    pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* note = new TextLabel(texts.settingsExportNote(), TextRole::Caption, AppColors::onSurfaceVariant());
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    for (TextLabel* label : {message, location, pathLabel, note})
        layout->addWidget(label);
    InfoDialog::open(section, texts.settingsExportSuccessTitle(), body, texts.commonOK(),
                     QStringLiteral("settingsExportSuccessOkButton"));
}

} // namespace

void VaultExportFlow::start(QWidget* section)
{
    const AppLocalizations& texts = LocalizationsHolder::of(section);
    std::optional<QByteArray> document;
    try {
        document = VaultExport::document();
    } catch (const std::exception& error) {
        reportFailure(section, error.what());
        return;
    }
    // No document means nothing to export: a warning with the default duration, and the save
    // dialog never opens.
    if (!document) {
        SnackBar::show(section, texts.settingsNoVaultDataToExport(), SnackBarKind::Warning);
        return;
    }
    const FileDialogRequest request{
        .title = texts.settingsExportSaveTitle(),
        .suggestedName = VaultExport::fileName(Platform::clock().now().toLocalTime()),
        .nameFilters = {QStringLiteral("JSON (*.json)")},
    };
    // The document is copied into the callback, so it outlives start; an empty path ends the flow
    // with no message, and a write that throws skips the success dialog.
    Platform::fileDialogs().saveFile(request, {section, [section, document = *document](const QString& path) {
                                                   if (path.isEmpty())
                                                       return;
                                                   try {
                                                       VaultExport::write(path, document);
                                                   } catch (const std::exception& error) {
                                                       reportFailure(section, error.what());
                                                       return;
                                                   }
                                                   showSuccess(section, path);
                                               }});
}
