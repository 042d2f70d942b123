#pragma once

#include "screens/account/labelled_field.h"

// The e-mail field of the login and registration forms, on the page's own line edit.
class EmailField : public LabelledField
{
    Q_OBJECT

public:
    explicit EmailField(QLineEdit* controller, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
};
