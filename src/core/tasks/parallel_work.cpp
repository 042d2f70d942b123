#include "core/tasks/parallel_work.h"

#include "platform/work_pool.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace ParallelWork {
namespace {

// Outlives the call on the pool's side: a helper that starts after every part was taken finds
// nothing left and never touches the caller's `part`.
struct Parts
{
    qsizetype count = 0;
    const std::function<void(qsizetype)>* part = nullptr;
    std::atomic<qsizetype> next{0};
    std::mutex mutex;
    std::condition_variable allDone;
    qsizetype done = 0;

    void takeParts()
    {
        for (qsizetype index = next.fetch_add(1); index < count; index = next.fetch_add(1)) {
            (*part)(index);
            const std::lock_guard lock(mutex);
            if (++done == count)
                allDone.notify_all();
        }
    }
};

} // namespace

void forEach(qsizetype count, const std::function<void(qsizetype index)>& part)
{
    if (count <= 0)
        return;
    if (count == 1) {
        part(0);
        return;
    }
    auto parts = std::make_shared<Parts>();
    parts->count = count;
    parts->part = &part;
    // Only threads that are free now: waiting for one behind an import would hold this thread.
    const qsizetype helpers = std::min<qsizetype>(count - 1, QThread::idealThreadCount() - 1);
    for (qsizetype helper = 0; helper < helpers; ++helper) {
        if (!WorkPool::instance().tryStart([parts] { parts->takeParts(); }))
            break;
    }
    parts->takeParts();
    std::unique_lock lock(parts->mutex);
    parts->allDone.wait(lock, [&parts] { return parts->done == parts->count; });
}

} // namespace ParallelWork
