#pragma once

#include <chrono>
#include <functional>
#include <optional>

// Decides which key-down events of a held-down hotkey count as presses: the auto-repeat of a key
// that is still down never does, and a press within 400 ms of the last accepted one is dropped,
// so a double tap opens the quick search once. Time is read from a monotonic source, so a clock
// set back by the user or by NTP cannot swallow presses.
class HotkeyDebounce
{
public:
    using MonotonicTime = std::function<std::chrono::milliseconds()>;

    static constexpr std::chrono::milliseconds kInterval{400};

    explicit HotkeyDebounce(MonotonicTime now = steadyNow);

    static std::chrono::milliseconds steadyNow();

    // A key-down of the hotkey; true when it counts as a press.
    bool keyDown();
    // The hotkey's key came up: the next key-down is a new press rather than auto-repeat.
    void keyUp() { m_held = false; }

private:
    MonotonicTime m_now;
    bool m_held = false;
    // A dropped press does not move this, so presses at 0, 300 and 450 ms count the first and third.
    std::optional<std::chrono::milliseconds> m_lastAccepted;
};
