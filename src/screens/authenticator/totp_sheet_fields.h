#pragma once

#include <QString>

class QLineEdit;
class QVBoxLayout;
class QWidget;
class TextLabel;

// A field of an account sheet: its caption over it.
namespace TotpSheetFields {

// Adds the caption and the field to the layout and answers the caption, for retranslation.
TextLabel* addCaptioned(QVBoxLayout* layout, QWidget* field);
// A read-only single-line field showing the text.
QLineEdit* readOnlyField(const QString& text, const QString& objectName);

} // namespace TotpSheetFields
