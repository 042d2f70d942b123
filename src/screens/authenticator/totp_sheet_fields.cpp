/*
 * Builds the captioned fields of an account sheet: addCaptioned stacks a caption 4 pixels above
 * its field and returns the caption so its text can be set later, and readOnlyField makes the
 * plain field to go under it.
 */
#include "screens/authenticator/totp_sheet_fields.h"

#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"

#include <QLineEdit>
#include <QVBoxLayout>

TextLabel* TotpSheetFields::addCaptioned(QVBoxLayout* layout, QWidget* field)
{
    auto* caption = new TextLabel(TextRole::Label, AppColors::onSurfaceVariant());
    caption->setBuddy(field);
    auto* group = new QVBoxLayout;
    group->setSpacing(4);
    group->addWidget(caption);
    group->addWidget(field);
    layout->addLayout(group);
    return caption;
}

QLineEdit* TotpSheetFields::readOnlyField(const QString& text, const QString& objectName)
{
    auto* field = new QLineEdit(text);
    field->setObjectName(objectName);
    field->setReadOnly(true);
    // Shows the text from its start when it is wider than the field.
    field->setCursorPosition(0);
    return field;
}
