#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <functional>
#include <memory>

// Long work (reading, opening and merging a file as large as a vault) runs on the app's thread
// pool, so the window goes on answering meanwhile. Its result comes back on the GUI thread, queued
// behind the events already waiting, and only while `context` still exists: a page that went (a
// lock, a quit) gets nothing, so nothing is written for it. Platform::reset() waits for the pool,
// so no work outlives the facilities.
//
// `work` must reach no store, no facility and no widget.
namespace BackgroundWork {

template <typename Result> void run(QObject* context, std::function<Result()> work, std::function<void(Result)> done)
{
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), done = std::move(done)] {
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

} // namespace BackgroundWork
