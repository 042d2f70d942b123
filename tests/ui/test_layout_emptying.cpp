/*
 * Tests emptyLayout, which removes every item from a layout, including stretches and nested
 * layouts, and deletes the nested layout objects. Depending on EmptiedWidgets it either deletes
 * the widgets or keeps them as children of the page, ready to be added again. QPointer watches
 * each object so the test can see what was deleted.
 */
#include "test_program.h"
#include "ui/layout/layout_emptying.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

// Registers the enum as a metatype so it can be a test data column and be read with QFETCH.
Q_DECLARE_METATYPE(EmptiedWidgets)

namespace test_layout_emptying {

class TestLayoutEmptying : public QObject
{
    Q_OBJECT

private slots:
    void emptiesNestedLayoutsAndDisposesOfWidgetsAsAsked_data()
    {
        QTest::addColumn<EmptiedWidgets>("widgets");
        QTest::newRow("deleted") << EmptiedWidgets::Deleted;
        QTest::newRow("kept") << EmptiedWidgets::Kept;
    }

    // A column with a widget, a stretch and a row of two widgets, as pages arrange their sections.
    void emptiesNestedLayoutsAndDisposesOfWidgetsAsAsked()
    {
        QFETCH(EmptiedWidgets, widgets);
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        QPointer<QLabel> top = new QLabel;
        column->addWidget(top);
        column->addStretch(1);
        auto* row = new QHBoxLayout;
        QPointer<QLabel> left = new QLabel;
        QPointer<QLabel> right = new QLabel;
        row->addWidget(left);
        row->addWidget(right);
        column->addLayout(row);
        // A QPointer to the nested layout turns null when emptying deletes it.
        QPointer<QHBoxLayout> nested = row;

        emptyLayout(column, widgets);

        // A count of zero shows the stretch item was removed along with the widgets and the row.
        QCOMPARE(column->count(), 0);
        QVERIFY(!nested);
        const bool kept = widgets == EmptiedWidgets::Kept;
        QCOMPARE(!top.isNull(), kept);
        QCOMPARE(!left.isNull(), kept);
        QCOMPARE(!right.isNull(), kept);
        if (kept) {
            // Kept widgets remain children of the page rather than becoming windows of their own,
            // and can go back into the same layout.
            QCOMPARE(left->parentWidget(), &page);
            column->addWidget(left);
            QCOMPARE(column->count(), 1);
        }
    }
};

} // namespace test_layout_emptying

QUILLBOX_TEST_MAIN(test_layout_emptying::TestLayoutEmptying)
#include "test_layout_emptying.moc"
