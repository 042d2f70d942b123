#include "core/tasks/background_work.h"
#include "platform/work_pool.h"
#include "test_program.h"

#include <QSemaphore>
#include <QtTest>
#include <thread>

namespace test_background_work {

class TestBackgroundWork : public QObject
{
    Q_OBJECT

private slots:
    // A page that goes before its work ends gets nothing, as a lock takes the tabs.
    void aResultForAContextThatWentIsDropped()
    {
        auto context = std::make_unique<QObject>();
        QSemaphore started;
        QSemaphore release;
        std::optional<int> answer;
        BackgroundWork::run<int>(
            context.get(),
            [&] {
                started.release();
                release.acquire();
                return 7;
            },
            [&](int result) { answer = result; });
        started.acquire();
        context.reset();
        release.release();
        WorkPool::instance().waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(answer, std::nullopt);
    }

    // At quit the event loop no longer hands results over: finishAll() waits for the work that must
    // end and takes its result in, exactly once, and work that result starts as well.
    void finishAllTakesEveryResultInOnce()
    {
        QList<int> answers;
        BackgroundWork::runToTheEnd<int>(
            [] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return 1;
            },
            [&](int result) {
                answers.append(result);
                BackgroundWork::runToTheEnd<int>([] { return 2; }, [&](int next) { answers.append(next); });
            });

        BackgroundWork::finishAll();
        QCOMPARE(answers, QList<int>({1, 2}));
        QCoreApplication::processEvents();
        QCOMPARE(answers, QList<int>({1, 2}));
    }

    void theEventLoopTakesAResultInWithoutFinishAll()
    {
        std::optional<int> answer;
        BackgroundWork::runToTheEnd<int>([] { return 3; }, [&](int result) { answer = result; });
        QTRY_COMPARE(answer, std::optional<int>(3));
    }
};

} // namespace test_background_work

QUILLBOX_TEST_GUILESS_MAIN(test_background_work::TestBackgroundWork)
#include "test_background_work.moc"
