#pragma once

#include "platform/work_pool.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>

// Long work (reading, opening and merging a file as large as a vault) runs on the app's thread
// pool (WorkPool), so the window goes on answering meanwhile. Its result comes back on the GUI
// thread, queued behind the events already waiting, and only while `context` still exists: a page
// that went (a lock, a quit) gets nothing, so nothing is written for it. Platform::reset() waits
// for the pool, so no work outlives the facilities.
//
// `work` must reach no store, no facility and no widget, unless it was handed one of its own.
namespace BackgroundWork {

template <typename Result> void run(QObject* context, std::function<Result()> work, std::function<void(Result)> done)
{
    QPointer<QObject> guard(context);
    WorkPool::instance().start([guard, work = std::move(work), done = std::move(done)] {
        auto result = std::make_shared<Result>(work());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, result, done] {
                if (guard)
                    done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

namespace detail {

// Work whose result is taken in exactly once: queued on the event loop, or by finishAll().
class Pending
{
public:
    virtual ~Pending() = default;
    // On the GUI thread; waits for the work when it is still running.
    void takeIn();

protected:
    virtual void deliver() = 0;
    QSemaphore m_ready;

private:
    bool m_taken = false;
};

void track(const std::shared_ptr<Pending>& pending);
void untrack(const Pending* pending);

template <typename Result> class PendingResult : public Pending
{
public:
    PendingResult(std::function<Result()> work, std::function<void(Result)> done)
        : m_work(std::move(work)), m_done(std::move(done))
    {
    }

    void runWork()
    {
        m_result.emplace(m_work());
        m_work = {};
        m_ready.release();
    }

protected:
    void deliver() override
    {
        m_done(std::move(*m_result));
        m_done = {};
    }

private:
    std::function<Result()> m_work;
    std::function<void(Result)> m_done;
    std::optional<Result> m_result;
};

} // namespace detail

// Work that is one part of a change whose other part `done` does on the GUI thread, such as a
// store write that further writes complete: its result is always taken in, even when the app
// quits meanwhile (see finishAll()), so the change is never left half made.
template <typename Result> void runToTheEnd(std::function<Result()> work, std::function<void(Result)> done)
{
    auto pending = std::make_shared<detail::PendingResult<Result>>(std::move(work), std::move(done));
    detail::track(pending);
    WorkPool::instance().start([pending] {
        pending->runWork();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [pending] { pending->takeIn(); }, Qt::QueuedConnection);
    });
}

// Waits for every work of runToTheEnd() and takes its result in now, on the GUI thread: at quit,
// before the event loop stops delivering them.
void finishAll();

} // namespace BackgroundWork
