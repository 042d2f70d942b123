#pragma once

#include <QString>

class QWidget;

// The import of a vault file from the settings tab: the open dialog, the strict UTF-8 read, the
// passcode the file may ask for, the merge, and one snack bar for every outcome. The reading, the
// check and the merge run on the app's thread pool behind a waiting dialog, so the window goes on
// answering; only one import runs at a time. Answers reach the tab only while `section` still
// exists: an import whose tab went (a lock, a quit) writes nothing.
namespace VaultImportFlow {

void start(QWidget* section);

// The snack bar text of a merge result other than success: fixed English texts in every language.
QString failureText(const QString& mergeResult);

} // namespace VaultImportFlow
