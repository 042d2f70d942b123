#pragma once

// Calls a copy of a stored callback. A callback of a card or row may bind that widget anew, which
// replaces the stored callback while it runs; the copy outlives the call.
template <typename Callback, typename... Arguments>
void callCopy(const Callback& callback, const Arguments&... arguments)
{
    const Callback copy = callback;
    copy(arguments...);
}
