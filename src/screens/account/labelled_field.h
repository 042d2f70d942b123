#pragma once

#include <QWidget>

class QLineEdit;
class TextLabel;

// A small label over a filled, borderless, rounded text field: the form of the login fields.
class LabelledField : public QWidget
{
    Q_OBJECT

public:
    explicit LabelledField(QLineEdit* edit, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    void setLabel(const QString& label);

private:
    TextLabel* m_label;
    QLineEdit* m_edit;
};
