#pragma once

#include "ui/clipboard/secret_line_edit.h"

// The generated password as selectable, read-only text.
class GeneratedPasswordField : public SecretLineEdit
{
    Q_OBJECT

public:
    explicit GeneratedPasswordField(QWidget* parent = nullptr);
};
