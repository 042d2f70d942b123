#pragma once

class QWidget;

// The export of the vault from the settings tab: the document, the save dialog, the file, and the
// success dialog or the error snack bar. Answers after the dialog reach the tab only while
// `section` still exists.
namespace VaultExportFlow {

void start(QWidget* section);

} // namespace VaultExportFlow
