#pragma once

#include <QKeySequence>
#include <QObject>

// System-wide key combinations. Registration failures throw PlatformError.
class Hotkey : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void registerHotkey(const QKeySequence& keys) = 0;
    virtual void unregisterAll() = 0;

signals:
    void pressed(const QKeySequence& keys);
};
