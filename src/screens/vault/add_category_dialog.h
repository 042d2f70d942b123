#pragma once

#include "ui/dialogs/dialog_card.h"

class QLineEdit;

// Asks for the name of a new category. It closes with a name only when the trimmed text is not
// empty; Enter in the field counts as Create.
class AddCategoryDialog : public DialogCard
{
    Q_OBJECT

public:
    explicit AddCategoryDialog(QWidget* parent);

signals:
    void nameChosen(const QString& name);

private:
    QLineEdit* m_name;
};
