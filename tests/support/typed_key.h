#pragma once

#include <QCoreApplication>
#include <QKeyEvent>

// One key as the keyboard sends it: the key, its modifiers, the text it types, and whether it is a
// held key's repeat.
struct TypedKey
{
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text = QString();
    bool autoRepeat = false;
};

// Declared once here rather than by each test that tables keys, since tests share a program.
Q_DECLARE_METATYPE(TypedKey)

inline TypedKey digitKey(char value, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {Qt::Key_0 + (value - '0'), modifiers, QString(QLatin1Char(value))};
}

// Sends the key down and up to the receiver, which passes what it leaves to its parents as a real
// key press would; answers whether the key down was taken.
inline bool typeKey(QObject* receiver, const TypedKey& key)
{
    QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text, key.autoRepeat);
    QCoreApplication::sendEvent(receiver, &press);
    QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.text, key.autoRepeat);
    QCoreApplication::sendEvent(receiver, &release);
    return press.isAccepted();
}
