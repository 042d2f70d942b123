#include "core/tasks/parallel_work.h"
#include "platform/work_pool.h"
#include "test_program.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest>
#include <atomic>
#include <vector>

namespace test_parallel_work {

class TestParallelWork : public QObject
{
    Q_OBJECT

private slots:
    // Every part runs exactly once, and all of them have returned when the call does.
    void everyPartRunsOnceBeforeTheCallReturns_data()
    {
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("none") << qsizetype(0);
        QTest::newRow("one") << qsizetype(1);
        QTest::newRow("more parts than threads") << qsizetype(1000);
    }

    void everyPartRunsOnceBeforeTheCallReturns()
    {
        QFETCH(qsizetype, count);
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        std::atomic<int> unfinished{0};
        ParallelWork::forEach(count, [&](qsizetype index) {
            ++unfinished;
            QThread::usleep(50);
            ++runs[size_t(index)];
            --unfinished;
        });
        QCOMPARE(unfinished.load(), 0);
        for (qsizetype index = 0; index < count; ++index)
            QCOMPARE(runs[size_t(index)].load(), 1);
    }

    // With every thread of the pool held by long work (an import), the calling thread does every
    // part itself rather than wait for a thread to come free.
    void aPoolBusyElsewhereLeavesThePartsToTheCaller()
    {
        QThreadPool& pool = WorkPool::instance();
        QSemaphore started;
        QSemaphore release;
        const int threads = pool.maxThreadCount();
        for (int thread = 0; thread < threads; ++thread) {
            pool.start([&] {
                started.release();
                release.acquire();
            });
        }
        started.acquire(threads);
        QList<Qt::HANDLE> runners;
        ParallelWork::forEach(8, [&](qsizetype) { runners.append(QThread::currentThreadId()); });
        release.release(threads);
        pool.waitForDone();
        QCOMPARE(runners, QList<Qt::HANDLE>(8, QThread::currentThreadId()));
    }
};

} // namespace test_parallel_work

QUILLBOX_TEST_GUILESS_MAIN(test_parallel_work::TestParallelWork)
#include "test_parallel_work.moc"
