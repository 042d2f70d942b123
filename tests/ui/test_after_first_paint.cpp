/*
 * Tests AfterFirstPaint::run on a container whose child keeps paint events from reaching it: the
 * callback waits until the window first paints something inside the container, runs once only, and
 * is dropped when the container is deleted before showing. A PaintProbe on the covering child
 * records how many runs had happened by its first paint.
 */
#include "paint_probe.h"
#include "test_program.h"
#include "ui/layout/after_first_paint.h"

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace test_after_first_paint {

namespace {

// A container whose only child, painting its own background, covers it whole: the container
// itself gets no paint event.
struct CoveredContainer
{
    CoveredContainer()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        container = new QWidget;
        auto* inner = new QVBoxLayout(container);
        inner->setContentsMargins(0, 0, 0, 0);
        cover = new QWidget;
        cover->setAutoFillBackground(true);
        inner->addWidget(cover);
        layout->addWidget(container);
        window.resize(300, 200);
    }

    QWidget window;
    QPointer<QWidget> container;
    QWidget* cover;
};

} // namespace

class TestAfterFirstPaint : public QObject
{
    Q_OBJECT

private slots:
    void runsOnceAfterTheFirstFrameThatPaintedInside()
    {
        CoveredContainer subject;
        int runs = 0;
        int runsAtFirstPaint = -1;
        AfterFirstPaint::run(subject.container, [&runs] { ++runs; });
        PaintProbe probe(subject.cover, [&] {
            if (runsAtFirstPaint < 0)
                runsAtFirstPaint = runs;
        });
        // Before the window is shown nothing paints, so a short wait must leave the callback
        // unrun.
        QTest::qWait(20);
        QCOMPARE(runs, 0);

        subject.window.show();

        QTRY_COMPARE(runs, 1);
        // The probe saw zero runs at the cover's first paint, so the callback came after that
        // paint and not before it.
        QCOMPARE(runsAtFirstPaint, 0);
        // A later repaint inside the container must not run the callback again.
        subject.cover->repaint();
        QTest::qWait(20);
        QCOMPARE(runs, 1);
    }

    void neverRunsOnceTheWidgetIsGone()
    {
        CoveredContainer subject;
        bool ran = false;
        AfterFirstPaint::run(subject.container, [&ran] { ran = true; });
        delete subject.container;

        subject.window.show();

        QVERIFY(QTest::qWaitForWindowExposed(&subject.window));
        QTest::qWait(20);
        QVERIFY(!ran);
    }
};

} // namespace test_after_first_paint

QUILLBOX_TEST_MAIN(test_after_first_paint::TestAfterFirstPaint)
#include "test_after_first_paint.moc"
