/*
 * Checks the snack bar through its host: messages shown from a page widget queue on one host per
 * top-level window. They are shown one at a time in a single view found by the object name
 * "snackBar", and leave in order. Each test builds a fresh shown window and calls SnackBar::show
 * on its inner page. It then reads the host's current text, queue length and duration, or the
 * view's colour, text format and placement. Animations are switched off once before all tests, and
 * most checks read the state directly after the call that changes it.
 */
#include "test_program.h"
#include "ui/controls/ui_animations.h"
#include "ui/snack_bar/snack_bar.h"
#include "ui/snack_bar/snack_bar_host.h"
#include "ui/theme/app_colors.h"

#include <QLabel>
#include <QTest>

namespace test_snack_bar {

class TestSnackBar : public QObject
{
    Q_OBJECT

private:
    // A shown window with a widget inside, as pages call the snack bar from their own widgets.
    struct Window
    {
        QWidget window;
        // Created as a child of window so it is deleted with it; the snack bar is asked for from
        // this inner widget, as page code would, not from the window itself.
        QWidget* page = new QWidget(&window);

        Window()
        {
            window.resize(900, 600);
            page->resize(900, 600);
            window.show();
        }

        // Looks the host up through the page, so it reaches the same host that a SnackBar::show
        // call made from the page used.
        SnackBarHost* host() { return SnackBarHost::forWindow(page); }
        // Null when no snack bar view is a child of the window, which the first test relies on
        // after the last dismissal.
        QWidget* view() { return window.findChild<QWidget*>(QStringLiteral("snackBar")); }
        QLabel* label() { return window.findChild<QLabel*>(QStringLiteral("snackBarText")); }
    };

private slots:
    void initTestCase() { UiAnimations::setEnabled(false); }

    void messagesQueueAndFollowEachOtherInOrder()
    {
        Window window;
        SnackBar::show(window.page, QStringLiteral("first"));
        SnackBar::show(window.page, QStringLiteral("second"), SnackBarKind::Error);
        SnackBar::show(window.page, QStringLiteral("third"), SnackBarKind::Success);

        SnackBarHost* host = window.host();
        // Only the first message is on screen; the other two wait in the queue, and one view
        // serves them all instead of one view per message.
        QCOMPARE(host->currentText(), QStringLiteral("first"));
        QCOMPARE(window.label()->text(), QStringLiteral("first"));
        QCOMPARE(host->queueLength(), 2);
        QCOMPARE(window.window.findChildren<QWidget*>(QStringLiteral("snackBar")).size(), 1);

        // Each dismissal moves the next queued message into the same view, in the order they were
        // shown, whatever their kind.
        host->dismissCurrent();
        QCOMPARE(host->currentText(), QStringLiteral("second"));
        QCOMPARE(window.label()->text(), QStringLiteral("second"));
        QCOMPARE(host->queueLength(), 1);
        host->dismissCurrent();
        QCOMPARE(host->currentText(), QStringLiteral("third"));
        host->dismissCurrent();
        QVERIFY(!host->isShowing());
        QCOMPARE(host->queueLength(), 0);
        // Once the queue is empty the view is no longer found among the window's children at all.
        QVERIFY(!window.view());
    }

    void eachWindowHasItsOwnQueue()
    {
        Window first;
        Window second;
        SnackBar::show(first.page, QStringLiteral("one"));
        SnackBar::show(second.page, QStringLiteral("two"));
        QCOMPARE(first.host()->currentText(), QStringLiteral("one"));
        QCOMPARE(second.host()->currentText(), QStringLiteral("two"));
        QCOMPARE(first.host()->queueLength(), 0);
        // Asking through the page or through the top-level window yields the same host, so hosts
        // are kept per window and the second window's message never enters the first queue.
        QCOMPARE(first.host(), SnackBarHost::forWindow(&first.window));
    }

    void durationIsKeptBetweenTwoAndFiveSeconds_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("shown");
        // Requested times are clamped to 2000..5000 ms: 100 and -5 rise to 2000, 60000 falls to
        // 5000, and the bounds themselves pass unchanged.
        QTest::newRow("too short") << 100 << 2000;
        QTest::newRow("negative") << -5 << 2000;
        QTest::newRow("lower bound") << 2000 << 2000;
        // The default constant is expected to land at 3000 ms, inside the range.
        QTest::newRow("default") << SnackBar::kDefaultMilliseconds << 3000;
        QTest::newRow("upper bound") << 5000 << 5000;
        QTest::newRow("too long") << 60000 << 5000;
    }

    void durationIsKeptBetweenTwoAndFiveSeconds()
    {
        QFETCH(int, requested);
        QFETCH(int, shown);
        Window window;
        SnackBar::show(window.page, QStringLiteral("message"), SnackBarKind::Info, requested);
        QCOMPARE(window.host()->currentMilliseconds(), shown);
    }

    void aMessageLeavesOnItsOwnAfterItsTime()
    {
        Window window;
        // 10 ms is clamped up to 2000 ms, and "next" queues behind it, so the current text
        // changing to "next" is the sign that the first message ran out.
        SnackBar::show(window.page, QStringLiteral("brief"), SnackBarKind::Info, 10);
        SnackBar::show(window.page, QStringLiteral("next"));
        // Clamped to two seconds: still there after one, gone soon after two.
        QTest::qWait(1000);
        QCOMPARE(window.host()->currentText(), QStringLiteral("brief"));
        // Waits up to three more seconds, four in all, leaving slack past the two-second mark.
        QTRY_COMPARE_WITH_TIMEOUT(window.host()->currentText(), QStringLiteral("next"), 3000);
    }

    void kindsHaveTheirColours_data()
    {
        QTest::addColumn<SnackBarKind>("kind");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("error is red") << SnackBarKind::Error << AppColors::error();
        QTest::newRow("success is green") << SnackBarKind::Success << AppColors::success();
        QTest::newRow("warning is orange") << SnackBarKind::Warning << AppColors::warning();
        QTest::newRow("info is dark") << SnackBarKind::Info << AppColors::inverseSurface();
    }

    void kindsHaveTheirColours()
    {
        QFETCH(SnackBarKind, kind);
        QFETCH(QColor, colour);
        Window window;
        SnackBar::show(window.page, QStringLiteral("message"), kind);
        QWidget* view = window.view();
        // The grab is taken at the screen's device pixel ratio, so its pixel size can differ from
        // the view's logical size.
        const QImage image = view->grab().toImage();
        // Inside the bubble, past its text and clear of the shadow and the rounded corners.
        const QPoint probe(image.width() / image.devicePixelRatio() - 14,
                           image.height() / image.devicePixelRatio() / 2);
        // The probe is worked out in logical pixels and scaled back to image pixels: a 300-wide
        // view at ratio 2 grabs 600 pixels, the probe x is 286 and the sampled x is 572.
        QCOMPARE(image.pixelColor(probe * image.devicePixelRatio()), colour);
    }

    void textIsShownAsPlainText()
    {
        Window window;
        // Bold tags, an entity and an image tag would all render differently as rich text; the
        // label must keep them character for character.
        const QString markup = QStringLiteral("<b>Name</b> &amp; <img src=x>");
        SnackBar::show(window.page, markup, SnackBarKind::Error);
        QCOMPARE(window.label()->textFormat(), Qt::PlainText);
        QCOMPARE(window.label()->text(), markup);
    }

    void sitsAtTheBottomCentreAboveLaterWidgets()
    {
        Window window;
        SnackBar::show(window.page, QStringLiteral("centred"));
        QWidget* view = window.view();
        // The view is parented to the top-level window, not to the page that asked for it, so it
        // can lie over all of the window's content.
        QCOMPARE(view->parentWidget(), &window.window);
        // Centred horizontally within one pixel, with its bottom edge inside the window and within
        // its last 40 pixels.
        QVERIFY(qAbs(view->geometry().center().x() - window.window.width() / 2) <= 1);
        QVERIFY(view->geometry().bottom() < window.window.height());
        QVERIFY(view->geometry().bottom() > window.window.height() - 40);

        // A sibling created after the view and covering the whole window would stack above it by
        // default; childAt at the view's centre must still hit the view or one of its children,
        // and QTRY lets pending events run until that holds.
        auto* later = new QWidget(&window.window);
        later->setGeometry(window.window.rect());
        later->show();
        const QPoint centre = view->geometry().center();
        QTRY_VERIFY(view->isAncestorOf(window.window.childAt(centre)) || window.window.childAt(centre) == view);

        // After a resize the view must re-centre on the new width, 600 / 2 = 300, and stay inside
        // the new height of 500.
        window.window.resize(600, 500);
        QTRY_VERIFY(qAbs(view->geometry().center().x() - 300) <= 1);
        QVERIFY(view->geometry().bottom() < 500);
    }
};

} // namespace test_snack_bar

QUILLBOX_TEST_MAIN(test_snack_bar::TestSnackBar)
#include "test_snack_bar.moc"
