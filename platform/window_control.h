#pragma once

#include <QObject>
#include <QRect>

// The app's main window as the desktop shell drives it. Bounds are the window's client area in
// the desktop's logical coordinates.
class WindowControl : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void show() = 0;
    virtual void hide() = 0;
    // Raises the window and asks the window manager to give it the keyboard focus.
    virtual void focus() = 0;
    virtual bool isVisible() const = 0;
    virtual bool isFocused() const = 0;
    virtual bool isMinimized() const = 0;
    virtual void unminimize() = 0;
    virtual QRect bounds() const = 0;
    virtual void setBounds(const QRect& bounds) = 0;
    virtual void setAlwaysOnTop(bool onTop) = 0;
    // While close is prevented, a close request is reported through closeRequested instead.
    virtual void setPreventClose(bool prevent) = 0;
    virtual void destroy() = 0;

signals:
    void closeRequested();
    void focused();
};
