/*
 * Makes the secret line edit read-only and frameless: the text can be selected but not edited.
 */
#include "screens/generator/generated_password_field.h"

GeneratedPasswordField::GeneratedPasswordField(QWidget* parent) : SecretLineEdit(parent)
{
    setReadOnly(true);
    setFrame(false);
}
