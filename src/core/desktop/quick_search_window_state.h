#pragma once

#include "platform/async_reply.h"

// What the quick-search unlock panel needs to know of the window it is shown in, so that its
// biometric prompt waits until the window is in front. The desktop shell service provides it.
class QuickSearchWindowState
{
public:
    virtual ~QuickSearchWindowState() = default;

    // Set while the main window serves as the quick-search window: from the moment its size and
    // place are saved, before it is brought forward, until it is dismissed or hidden.
    virtual bool isQuickSearchWindowActive() const = 0;
    // Answers once the window has been brought to the front, made key, resized and centred (true),
    // or once presenting it failed (false); at once when the latest presentation has finished.
    virtual void whenQuickSearchWindowReady(AsyncReply<bool> reply) = 0;
};
