#include "ui/controls/cursor_blink_timeout.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A blink every 50 ms, so that a caret that still blinks shows within a short wait, and a few of them
// within the quiet spell.
constexpr int kFlashTime = 100;
constexpr auto kTimeout = 200ms;

int flashTime()
{
    return QGuiApplication::styleHints()->cursorFlashTime();
}

// Counts the blinks of a field: the timer events of its text control.
class BlinkCounter : public QObject
{
public:
    explicit BlinkCounter(QLineEdit& field)
    {
        for (QObject* part : field.children())
            part->installEventFilter(this);
    }

    int blinks() const { return m_blinks; }
    void reset() { m_blinks = 0; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++m_blinks;
        return false;
    }

private:
    int m_blinks = 0;
};

} // namespace

class TestCursorBlinkTimeout : public QObject
{
    Q_OBJECT

private slots:
    void init() { QGuiApplication::styleHints()->setCursorFlashTime(kFlashTime); }

    void theCaretRestsAfterTheTimeoutAndBlinksAgainAtTheNextInput_data()
    {
        QTest::addColumn<bool>("key");
        QTest::newRow("a key") << true;
        QTest::newRow("a click") << false;
    }

    void theCaretRestsAfterTheTimeoutAndBlinksAgainAtTheNextInput()
    {
        QFETCH(bool, key);
        QLineEdit field;
        field.show();
        field.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        field.setFocus();
        BlinkCounter counter(field);
        const CursorBlinkTimeout timeout(*qApp, kTimeout);

        QTRY_COMPARE(flashTime(), 0);
        counter.reset();
        QTest::qWait(3 * kFlashTime / 2);
        QCOMPARE(counter.blinks(), 0);

        if (key)
            QTest::keyClick(&field, Qt::Key_A);
        else
            QTest::mouseClick(&field, Qt::LeftButton);
        QCOMPARE(flashTime(), kFlashTime);
        QTRY_VERIFY(counter.blinks() > 0);
        // And it rests again after the next quiet spell.
        QTRY_COMPARE(flashTime(), 0);
    }

    // Each key or click starts the quiet spell anew, so the caret blinks on while the user works.
    void inputStartsTheTimeoutAnew()
    {
        QLineEdit field;
        field.show();
        const CursorBlinkTimeout timeout(*qApp, 1000ms);
        QTest::qWait(700);
        QTest::keyClick(&field, Qt::Key_A);
        QTest::qWait(700);
        QCOMPARE(flashTime(), kFlashTime);
        QTRY_COMPARE(flashTime(), 0);
    }

    // A desktop whose caret does not blink keeps it so, whatever the user does.
    void aSteadyCaretStaysSteady()
    {
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        QLineEdit field;
        field.show();
        const CursorBlinkTimeout timeout(*qApp, kTimeout);
        QTest::qWait(2 * kTimeout.count());
        QTest::keyClick(&field, Qt::Key_A);
        QCOMPARE(flashTime(), 0);
    }

    void endingTheTimeoutLetsTheCaretBlinkAgain()
    {
        {
            const CursorBlinkTimeout timeout(*qApp, kTimeout);
            QTRY_COMPARE(flashTime(), 0);
        }
        QCOMPARE(flashTime(), kFlashTime);
    }

    void installingTwiceKeepsOneTimeout()
    {
        CursorBlinkTimeout::installOn(*qApp);
        CursorBlinkTimeout::installOn(*qApp);
        QCOMPARE(qApp->findChildren<CursorBlinkTimeout*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    }
};

QTEST_MAIN(TestCursorBlinkTimeout)
#include "test_cursor_blink_timeout.moc"
