#pragma once

#include <QObject>

class QCoreApplication;

// On a desktop Enter and Return press a focused button as Space does. Qt's buttons take Enter
// only inside dialogs, so the toolkit teaches every button of the application at once: push,
// tool, icon and switch buttons alike, the screens' own and Qt's.
class ButtonKeys : public QObject
{
    Q_OBJECT

public:
    // Idempotent: a second call keeps the filter already installed.
    static void installOn(QCoreApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ButtonKeys(QObject* parent);
};
