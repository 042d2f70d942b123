/*
 * Drives one top-level widget for the platform layer and watches that widget's events through an
 * event filter: a close is turned into the closeRequested signal while closing is prevented, and
 * activation is reported as focused.
 */
#pragma once

#include "platform/window_control.h"

#include <QPointer>
#include <QWidget>

// The window control over the app's top-level widget.
class QtWindowControl : public WindowControl
{
    Q_OBJECT

public:
    explicit QtWindowControl(QWidget* window, QObject* parent = nullptr);

    void show() override;
    void hide() override;
    void focus() override;
    bool isVisible() const override;
    bool isFocused() const override;
    bool isMinimized() const override;
    void unminimize() override;
    QRect bounds() const override;
    void setBounds(const QRect& bounds) override;
    void setAlwaysOnTop(bool onTop) override;
    void setPreventClose(bool prevent) override;
    void destroy() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Becomes null once the widget is deleted, which is why every method checks it first.
    QPointer<QWidget> m_window;
    bool m_preventClose = false;
};
