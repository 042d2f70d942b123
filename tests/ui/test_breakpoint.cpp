/*
 * Checks Breakpoint, which judges a widget wide or narrow by the window holding it and reports
 * each crossing through wideChanged. The static isWide answers at once. An instance watches one
 * widget from construction and follows resizes, hiding and showing, and a move into another
 * window.
 */
#include "test_program.h"
#include "ui/layout/breakpoint.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace test_breakpoint {

class TestBreakpoint : public QObject
{
    Q_OBJECT

private slots:
    // The rows pin the boundary: 768 still counts as narrow and the first wide width is 769.
    void wideMeansMoreThan768Pixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("narrow") << 500 << false;
        QTest::newRow("exactly 768") << 768 << false;
        QTest::newRow("769") << 769 << true;
    }

    void wideMeansMoreThan768Pixels()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QWidget window;
        // The child has no layout, so only the window's width differs between rows.
        auto* child = new QWidget(&window);
        window.resize(width, 400);
        QCOMPARE(Breakpoint::isWide(child), wide);
        QCOMPARE(Breakpoint::isWide(nullptr), false);
    }

    void reportsEachCrossingOnResize()
    {
        QWidget window;
        auto* child = new QWidget(&window);
        window.resize(768, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Breakpoint breakpoint(child);
        QSignalSpy changes(&breakpoint, &Breakpoint::wideChanged);
        // Starting at exactly 768 means a one-pixel widening must already cross the line.
        QVERIFY(!breakpoint.isWide());

        window.resize(769, 400);
        QTRY_COMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toBool(), true);
        window.resize(1200, 400);
        // One turn of the event loop gives a wrongful second signal the chance to arrive; widening
        // further while already wide must report nothing.
        QTest::qWait(0);
        QCOMPARE(changes.count(), 1);
        window.resize(768, 400);
        QTRY_COMPARE(changes.count(), 2);
        QCOMPARE(changes.at(1).at(0).toBool(), false);
        QVERIFY(!breakpoint.isWide());
    }

    void aWidgetHiddenInAShownWindowIgnoresResizesUntilShown()
    {
        QWidget window;
        auto* child = new QWidget(&window);
        window.resize(1200, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Breakpoint breakpoint(child);
        QSignalSpy changes(&breakpoint, &Breakpoint::wideChanged);

        // Narrowed and widened back while hidden, the width ends where it began, so showing the
        // child reports no change.
        child->hide();
        window.resize(560, 400);
        QTest::qWait(0);
        window.resize(1200, 400);
        child->show();
        QTest::qWait(0);
        QCOMPARE(changes.count(), 0);

        // This time the window is still narrow when the child reappears, so showing alone must
        // bring the one change.
        child->hide();
        window.resize(560, 400);
        child->show();
        QTRY_COMPARE(changes.count(), 1);
        QVERIFY(!breakpoint.isWide());
    }

    void followsAWidgetIntoAnotherWindow()
    {
        QWidget narrow;
        narrow.resize(400, 300);
        QWidget wide;
        wide.resize(1000, 300);
        auto* page = new QWidget(&narrow);
        auto* child = new QWidget(page);
        Breakpoint breakpoint(child);
        QSignalSpy changes(&breakpoint, &Breakpoint::wideChanged);

        // The page moves, not the watched widget itself.
        page->setParent(&wide);
        // Reparenting hides the page, so it must be shown again; the narrow window is never shown.
        page->show();
        wide.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wide));
        QTRY_COMPARE(changes.count(), 1);
        QVERIFY(breakpoint.isWide());

        wide.resize(700, 300);
        QTRY_COMPARE(changes.count(), 2);
        QVERIFY(!breakpoint.isWide());
    }
};

} // namespace test_breakpoint

QUILLBOX_TEST_MAIN(test_breakpoint::TestBreakpoint)
#include "test_breakpoint.moc"
