/*
 * Counts a key-down as a press only when the key had really come up and 400 ms have passed since
 * the last accepted press.
 */
#include "platform/linux/hotkey_debounce.h"

#include <utility>

HotkeyDebounce::HotkeyDebounce(MonotonicTime now) : m_now(std::move(now)) {}

bool HotkeyDebounce::keyDown(std::uint32_t eventTime)
{
    // A key-up and a key-down with the same time, say both 500, are one auto-repeat, so the key
    // still counts as held.
    if (m_releasedAt && *m_releasedAt != eventTime)
        m_held = false;
    m_releasedAt.reset();
    if (m_held)
        return false;
    m_held = true;
    const std::chrono::milliseconds now = m_now();
    if (m_lastAccepted && now - *m_lastAccepted < kInterval)
        return false;
    m_lastAccepted = now;
    return true;
}

std::chrono::milliseconds HotkeyDebounce::steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}
