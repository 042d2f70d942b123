/*
 * Records the key sequences registered and throws PlatformError on registration while it is made
 * unavailable.
 */
#pragma once

#include "platform/hotkey.h"
#include "platform/platform_error.h"

#include <QList>

class FakeHotkey : public Hotkey
{
public:
    void registerHotkey(const QKeySequence& keys) override
    {
        if (!m_available)
            throw PlatformError("not available");
        m_registered.append(keys);
        // This count keeps growing across unregisterAll(), which empties only the list.
        ++m_registrations;
    }
    void unregisterAll() override { m_registered.clear(); }

    const QList<QKeySequence>& registered() const { return m_registered; }
    int registrations() const { return m_registrations; }
    // False: a session without a way to grab keys, such as Wayland without X11.
    void setAvailable(bool available) { m_available = available; }
    // With nothing registered, value(0) gives an empty sequence, so this still emits.
    void press() { emit pressed(m_registered.value(0)); }

private:
    QList<QKeySequence> m_registered;
    bool m_available = true;
    int m_registrations = 0;
};
