#pragma once

#include "screens/account/labelled_field.h"

class AppLocalizations;
class QAction;

// A password field with an eye button that shows and hides the text; hidden at first. Given the
// label "Password" it shows the localized `passwordLabel`, any other label as it is.
class PasswordField : public LabelledField
{
    Q_OBJECT

public:
    using Label = QString (AppLocalizations::*)() const;

    PasswordField(QLineEdit* controller, Label label, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void setShown(bool shown);

    Label m_labelMessage;
    QAction* m_eye;
    bool m_shown = false;
};
