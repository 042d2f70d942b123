/*
 * Drives QtWindowControl over a real top-level QWidget on an X server. Each init creates a window
 * with a minimum size of 560 by 520, and the control places it at 40,50 with a size of 900 by 700,
 * shows it and waits until it is exposed. cleanup destroys the control before the window it was
 * given. The cases cover the close guard and its closeRequested signal, keeping a window shown and
 * in place across always-on-top changes, focus and activation reports including a focused child
 * field, and bringing back a minimized window.
 */
#include "platform/linux/widgets/qt_window_control.h"
#include "test_program.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <memory>

namespace test_qt_window_control {

// The window control over a real top-level window on the X server.
class TestQtWindowControl : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QtWindowControl> m_control;

private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->setMinimumSize(560, 520);
        // Placement and showing both go through the control, not through the widget, so the cases
        // start from what the control set.
        m_control = std::make_unique<QtWindowControl>(m_window.get());
        m_control->setBounds(QRect(40, 50, 900, 700));
        m_control->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // The control was given the window's pointer, so it is destroyed while the window still
        // exists.
        m_control.reset();
        m_window.reset();
    }

    void aPreventedCloseIsReportedAndTheWindowStays()
    {
        QSignalSpy requests(m_control.get(), &WindowControl::closeRequested);
        m_control->setPreventClose(true);
        // With prevent close on, QWidget::close is refused, and the attempt is reported as one
        // closeRequested.
        QVERIFY(!m_window->close());
        QCOMPARE(requests.size(), 1);
        QVERIFY(m_control->isVisible());

        m_control->setPreventClose(false);
        // Once closing is allowed it succeeds, and no further request is reported.
        QVERIFY(m_window->close());
        QCOMPARE(requests.size(), 1);
        QVERIFY(!m_control->isVisible());
    }

    // Changing a window's flags takes it off the screen; the quick search must stay up.
    void alwaysOnTopKeepsAShownWindowShownAndInPlace()
    {
        const QRect bounds(100, 120, 560, 520);
        m_control->setBounds(bounds);
        // Polled, since the window system may apply the new geometry only after the call returns.
        QTRY_COMPARE(m_control->bounds(), bounds);
        m_control->setAlwaysOnTop(true);
        // The window must come back exposed after the flag change and keep the bounds it had
        // before.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QTRY_COMPARE(m_control->bounds(), bounds);

        m_control->hide();
        // Clearing the flag on a hidden window must change the flag without showing the window.
        m_control->setAlwaysOnTop(false);
        QVERIFY(!m_control->isVisible());
        QVERIFY(!m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void focusAndActivationAreReported()
    {
        QSignalSpy focused(m_control.get(), &WindowControl::focused);
        m_control->focus();
        QTRY_VERIFY(m_control->isFocused());
        // At least one focused signal is required; more than one is accepted.
        QVERIFY(focused.size() >= 1);
    }

    // Setting always-on-top hides and shows the window; an active window asked for the focus
    // afterwards is active again for its widgets too, with its focused field focused.
    void anActiveWindowPutOnTopTakesTheFocusBack()
    {
        auto* field = new QLineEdit(m_window.get());
        field->show();
        m_control->focus();
        // The field gets the focus only once the window is active, otherwise the focus would not
        // register as the field's.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        field->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(field->hasFocus());

        m_control->setAlwaysOnTop(true);
        m_control->focus();

        QTRY_VERIFY(m_control->isFocused());
        // The Qt window system and the widget layer must agree on the active window before the
        // field's focus is checked.
        QCOMPARE(QGuiApplication::focusWindow(), m_window->windowHandle());
        QCOMPARE(QApplication::activeWindow(), m_window.get());
        QTRY_VERIFY(field->hasFocus());
    }

    void aMinimizedWindowComesBack()
    {
        // Minimized through the widget rather than the control, so isMinimized must follow a state
        // change made elsewhere.
        m_window->showMinimized();
        QTRY_VERIFY(m_control->isMinimized());
        m_control->unminimize();
        QTRY_VERIFY(!m_control->isMinimized());
    }
};

} // namespace test_qt_window_control

QUILLBOX_TEST_MAIN(test_qt_window_control::TestQtWindowControl)
#include "test_qt_window_control.moc"
