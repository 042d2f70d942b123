#pragma once

#include <chrono>
#include <cstdint>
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

    // A key-down of the hotkey at the X server's `eventTime`; true when it counts as a press.
    bool keyDown(std::uint32_t eventTime);
    // The hotkey's key came up. Unless a client has asked for detectable auto-repeat, the server
    // sends each repeat as a key-up and a key-down of the same time, so only a key-down at another
    // time shows that the key had really come up.
    void keyUp(std::uint32_t eventTime) { m_releasedAt = eventTime; }

private:
    MonotonicTime m_now;
    bool m_held = false;
    std::optional<std::uint32_t> m_releasedAt;
    // A dropped press does not move this, so presses at 0, 300 and 450 ms count the first and third.
    std::optional<std::chrono::milliseconds> m_lastAccepted;
};
