#pragma once

#include <QObject>

class QCoreApplication;

// Arrow keys move the focus only within a group made for them (an ArrowKeyGroup, Qt's exclusive
// buttons) and act inside the controls that take them (fields, sliders, lists). Anywhere else they
// leave the focus where it is: Qt's buttons would send it along the whole tab chain, out of their
// group and, where the next control ignores arrows, one way only; and a scroll area that hears a
// key its focused control left alone would scroll that control out of view. Installed on the
// application, the rule holds on every page, sheet and dialog.
class ArrowKeys : public QObject
{
    Q_OBJECT

public:
    // Idempotent: a second call keeps the filter already installed.
    static void installOn(QCoreApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ArrowKeys(QObject* parent);
};
