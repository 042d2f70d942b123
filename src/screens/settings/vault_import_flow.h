#pragma once

#include <QString>

class QWidget;

// The import of a vault file from the settings tab: the open dialog, the strict UTF-8 read, the
// passcode the file may ask for, the merge, and one snack bar for every outcome. Answers reach
// the tab only while `section` still exists.
namespace VaultImportFlow {

void start(QWidget* section);
// From the passcode check on, for a text already read.
void process(QWidget* section, const QString& text);

// The snack bar text of a merge result other than success: fixed English texts in every language.
QString failureText(const QString& mergeResult);

} // namespace VaultImportFlow
