#pragma once

#include "platform/window_control.h"

// A window that does what it is told and takes the focus when asked, unless a test holds it back.
class FakeWindowControl : public WindowControl
{
public:
    void show() override { m_visible = true; }
    void hide() override { m_visible = false; }
    void focus() override
    {
        ++m_focusRequests;
        m_focused = m_focusGranted;
    }
    bool isVisible() const override { return m_visible; }
    bool isFocused() const override { return m_focused; }
    bool isMinimized() const override { return m_minimized; }
    void unminimize() override { m_minimized = false; }
    QRect bounds() const override { return m_bounds; }
    void setBounds(const QRect& bounds) override { m_bounds = bounds; }
    void setAlwaysOnTop(bool onTop) override { m_alwaysOnTop = onTop; }
    void setPreventClose(bool prevent) override { m_preventClose = prevent; }
    void destroy() override { m_destroyed = true; }

    bool isAlwaysOnTop() const { return m_alwaysOnTop; }
    bool isClosePrevented() const { return m_preventClose; }
    bool isDestroyed() const { return m_destroyed; }
    int focusRequests() const { return m_focusRequests; }
    void setMinimized(bool minimized) { m_minimized = minimized; }
    // False: focus requests go unanswered, as with a window manager that refuses them.
    void setFocusGranted(bool granted) { m_focusGranted = granted; }
    void setFocused(bool focused) { m_focused = focused; }

private:
    bool m_visible = true;
    bool m_focused = false;
    bool m_focusGranted = true;
    bool m_minimized = false;
    bool m_alwaysOnTop = false;
    bool m_preventClose = false;
    bool m_destroyed = false;
    int m_focusRequests = 0;
    QRect m_bounds{100, 80, 1200, 800};
};
