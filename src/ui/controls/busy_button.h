#pragma once

#include <QPushButton>

class Spinner;

// A push button that, while busy, is disabled and shows a small spinner in place of its text.
class BusyButton : public QPushButton
{
    Q_OBJECT

public:
    explicit BusyButton(QWidget* parent = nullptr);

    // The text shown while the button is not busy.
    void setLabel(const QString& label);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

private:
    Spinner* m_spinner;
    QString m_label;
    bool m_busy = false;
};
