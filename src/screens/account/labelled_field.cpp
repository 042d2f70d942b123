/*
 * Stacks a label above a line edit that the caller supplies, and styles that edit as a form field.
 */
#include "screens/account/labelled_field.h"

#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/widget_styles.h"

#include <QLineEdit>
#include <QVBoxLayout>

LabelledField::LabelledField(QLineEdit* edit, QWidget* parent)
    : QWidget(parent), m_label(new TextLabel(TextRole::Label, AppColors::onSurface())), m_edit(edit)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_label);
    WidgetStyles::setFilledField(m_edit, WidgetStyles::FilledField::Form);
    // Adding the edit to the layout reparents it to this widget, which then owns it.
    layout->addWidget(m_edit);
    // The buddy link lets the label's mnemonic move focus to the edit.
    m_label->setBuddy(m_edit);
}

void LabelledField::setLabel(const QString& label)
{
    m_label->setText(label);
}
