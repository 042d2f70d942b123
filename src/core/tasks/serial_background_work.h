#pragma once

#include "platform/work_pool.h"

#include <QCoreApplication>
#include <QList>
#include <QSemaphore>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Work on the app's thread pool (WorkPool) that runs one piece at a time, in the order it was
// queued: a piece starts on the GUI thread only once the one before it was taken in, so it builds
// on that one's outcome, and no piece overtakes an earlier one. Each outcome comes back on the GUI
// thread, queued behind the events already waiting, or at once through finish(); it is taken in
// exactly once either way. The queue must outlive its work, as a process-wide owner does.
//
// A piece's work must reach no store, no facility and no widget, unless it was handed one of its own.
template <typename Result> class SerialBackgroundWork
{
public:
    // Runs on the GUI thread when the piece's turn comes and answers the work for the pool.
    using Start = std::function<std::function<Result()>()>;
    // Takes the outcome in on the GUI thread.
    using Done = std::function<void(Result)>;

    void enqueue(Start start, Done done)
    {
        m_waiting.append({std::move(start), std::move(done)});
        if (!m_running)
            startNext();
    }

    // Nothing running and nothing waiting.
    bool isIdle() const { return !m_running && m_waiting.isEmpty(); }

    // Waits for the piece running and for every piece queued after it, taking each outcome in now,
    // pieces queued meanwhile by a Done included.
    void finish()
    {
        while (m_running)
            takeIn(m_running);
    }

private:
    struct Running
    {
        std::function<Result()> work;
        Done done;
        std::optional<Result> result;
        QSemaphore ready;
        bool taken = false;
    };

    void startNext()
    {
        if (m_waiting.isEmpty())
            return;
        auto [start, done] = m_waiting.takeFirst();
        auto running = std::make_shared<Running>();
        running->done = std::move(done);
        running->work = start();
        m_running = running;
        WorkPool::instance().start([this, running] {
            running->result.emplace(running->work());
            running->work = {};
            running->ready.release();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [this, running] { takeIn(running); }, Qt::QueuedConnection);
        });
    }

    // By value: the piece is let go of here while it is being taken in.
    void takeIn(std::shared_ptr<Running> running)
    {
        if (running->taken)
            return;
        running->taken = true;
        running->ready.acquire();
        m_running.reset();
        const Done done = std::exchange(running->done, {});
        done(std::move(*running->result));
        if (!m_running)
            startNext();
    }

    std::shared_ptr<Running> m_running;
    QList<std::pair<Start, Done>> m_waiting;
};
