#pragma once

#include <QtGlobal>
#include <functional>

// Work that the window's thread waits for, split into parts that the work pool's free threads take
// on beside it, so that a keystroke's search over a large vault takes a fraction of its time.
namespace ParallelWork {

// Calls `part(index)` once for each index in [0, count), on this thread and on the work pool's free
// threads at once, and returns when every call has returned. This thread takes parts too and waits
// only for parts already begun elsewhere, so a busy pool leaves it more parts, never a wait.
// `part` must be safe to call on several threads at once for different indexes.
void forEach(qsizetype count, const std::function<void(qsizetype index)>& part);

} // namespace ParallelWork
