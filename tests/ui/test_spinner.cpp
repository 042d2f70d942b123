/*
 * Checks that a spinner's animation runs only while the spinner can be seen: its window is shown
 * and not minimized, and its page is the current page of a stack. Each data row builds a fixture
 * with the spinner page either in front or behind. It applies a list of window and stack steps in
 * order, then reads whether the spinner's child animation is running. Animations are switched on
 * once before every row.
 */
#include "test_program.h"
#include "ui/controls/spinner.h"
#include "ui/controls/ui_animations.h"

#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace test_spinner {

// What happens to the window or the page around a spinner, in order.
enum class Step { Minimize, Restore, HideWindow, ShowWindow, Cover, Uncover };

// A window whose stack holds a page with a spinner and another page that can cover it, the way the
// lock's loading page and the app share one stack.
struct SpinnerWindow
{
    QWidget window;
    QStackedWidget* stack = new QStackedWidget;
    QWidget* spinnerPage = new QWidget;
    QWidget* otherPage = new QWidget;
    // The spinner sits on spinnerPage, which the constructor adds to the stack after otherPage.
    Spinner* spinner = new Spinner(spinnerPage);

    explicit SpinnerWindow(bool spinnerInFront)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(stack);
        stack->addWidget(otherPage);
        stack->addWidget(spinnerPage);
        // Picking the current page before show lets a row start with the spinner either visible or
        // covered.
        stack->setCurrentWidget(spinnerInFront ? spinnerPage : otherPage);
        window.resize(300, 200);
        window.show();
    }

    // Each step changes exactly one thing, so a row's list replays a sequence of window or page
    // changes.
    void apply(Step step)
    {
        switch (step) {
        case Step::Minimize:
            window.setWindowState(Qt::WindowMinimized);
            break;
        case Step::Restore:
            window.setWindowState(Qt::WindowNoState);
            break;
        case Step::HideWindow:
            window.hide();
            break;
        case Step::ShowWindow:
            window.show();
            break;
        case Step::Cover:
            stack->setCurrentWidget(otherPage);
            break;
        case Step::Uncover:
            stack->setCurrentWidget(spinnerPage);
            break;
        }
    }

    // Reads the first QVariantAnimation found among the spinner's children; the check relies on
    // the spinner owning one.
    bool turns() const { return spinner->findChild<QVariantAnimation*>()->state() == QAbstractAnimation::Running; }
};

} // namespace test_spinner

// Registers the step list as a metatype so it can be a column type in the test data.
Q_DECLARE_METATYPE(QList<test_spinner::Step>)

namespace test_spinner {

class TestSpinner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UiAnimations::setEnabled(true); }

    void turnsOnlyWhereItCanBeSeen_data()
    {
        QTest::addColumn<bool>("spinnerInFront");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<bool>("turns");

        QTest::newRow("shown") << true << QList<Step>{} << true;
        QTest::newRow("window minimized") << true << QList<Step>{Step::Minimize} << false;
        QTest::newRow("window hidden to the tray") << true << QList<Step>{Step::HideWindow} << false;
        QTest::newRow("covered by another page") << true << QList<Step>{Step::Cover} << false;
        // Bringing the page in front is not enough while the window is still minimized or hidden:
        // the spinner must stay still.
        QTest::newRow("brought in front in a minimized window")
            << false << QList<Step>{Step::Minimize, Step::Uncover} << false;
        QTest::newRow("brought in front in a hidden window")
            << false << QList<Step>{Step::HideWindow, Step::Uncover} << false;
        QTest::newRow("window restored") << true << QList<Step>{Step::Minimize, Step::Restore} << true;
        // Becoming visible again after a change made while minimized must start it turning.
        QTest::newRow("brought in front while minimized, then restored")
            << false << QList<Step>{Step::Minimize, Step::Uncover, Step::Restore} << true;
        QTest::newRow("window shown again") << true << QList<Step>{Step::HideWindow, Step::ShowWindow} << true;
        QTest::newRow("uncovered") << true << QList<Step>{Step::Cover, Step::Uncover} << true;
        // Restoring the window does not start a spinner whose page is still covered by the other
        // page.
        QTest::newRow("minimized while covered, then restored")
            << true << QList<Step>{Step::Cover, Step::Minimize, Step::Restore} << false;
    }

    void turnsOnlyWhereItCanBeSeen()
    {
        QFETCH(bool, spinnerInFront);
        QFETCH(QList<Step>, steps);
        QFETCH(bool, turns);

        SpinnerWindow fixture(spinnerInFront);
        // Steps are applied in row order, and the expected outcome depends on that order.
        for (const Step step : steps)
            fixture.apply(step);
        QCOMPARE(fixture.turns(), turns);
    }
};

} // namespace test_spinner

QUILLBOX_TEST_MAIN(test_spinner::TestSpinner)
#include "test_spinner.moc"
