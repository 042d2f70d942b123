/*
 * Swaps a push button's text for a centred spinner while it is busy. The label is kept apart, so a
 * setLabel during busy work appears only once the button is no longer busy.
 */
#include "ui/controls/busy_button.h"

#include "ui/controls/spinner.h"

#include <QHBoxLayout>

BusyButton::BusyButton(QWidget* parent) : QPushButton(parent), m_spinner(new Spinner(nullptr, 20))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_spinner->hide();
}

void BusyButton::setLabel(const QString& label)
{
    m_label = label;
    if (!m_busy)
        setText(label);
}

void BusyButton::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    setText(busy ? QString() : m_label);
    m_spinner->setVisible(busy);
}
