#pragma once

#include "platform/hotkey.h"
#include "platform/linux/hotkey_debounce.h"

#include <QAbstractNativeEventFilter>
#include <QKeySequence>
#include <cstdint>
#include <vector>

struct xcb_connection_t;

// The system-wide hotkey on X11: a passive key grab on every root window, so the keys reach the
// app while another application has the focus. Without an X11 connection (a Wayland session, the
// offscreen platform) registering answers "not available".
class X11Hotkey : public Hotkey, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit X11Hotkey(HotkeyDebounce::MonotonicTime now = HotkeyDebounce::steadyNow, QObject* parent = nullptr);
    ~X11Hotkey() override;

    // Takes the first key combination of `keys`; modifiers Shift, Ctrl, Alt and Meta (Super) with
    // a letter or digit.
    void registerHotkey(const QKeySequence& keys) override;
    void unregisterAll() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab
    {
        QKeySequence keys;
        std::vector<std::uint8_t> keycodes;
        std::uint16_t modifiers = 0;
        HotkeyDebounce debounce;
    };

    void ungrab(const Grab& grab);

    xcb_connection_t* m_connection = nullptr;
    HotkeyDebounce::MonotonicTime m_now;
    // Lock modifiers (NumLock, CapsLock, ScrollLock) as this server maps them; a grab is made for
    // each combination of them, since X matches modifiers exactly.
    std::uint16_t m_lockMask = 0;
    std::vector<Grab> m_grabs;
};
