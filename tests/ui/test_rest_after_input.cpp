#include "test_program.h"
#include "ui/controls/rest_after_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleHints>
#include <QTest>

namespace test_rest_after_input {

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

class TestRestAfterInput : public QObject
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
        const RestAfterInput rest(*qApp, kTimeout);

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

    // What the styles drew is let go at the rest, and with it the cache's timer.
    void aRestEmptiesThePixmapCache()
    {
        const QString key = QStringLiteral("drawn before the rest");
        QPixmapCache::insert(key, QPixmap(8, 8));
        const RestAfterInput rest(*qApp, kTimeout);
        QVERIFY(QPixmapCache::find(key, nullptr));
        QTRY_COMPARE(flashTime(), 0);
        QVERIFY(!QPixmapCache::find(key, nullptr));
    }

    // Each key or click starts the quiet spell anew, so the caret blinks on while the user works.
    void inputStartsTheTimeoutAnew()
    {
        QLineEdit field;
        field.show();
        const RestAfterInput rest(*qApp, 1000ms);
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
        const RestAfterInput rest(*qApp, kTimeout);
        QTest::qWait(2 * kTimeout.count());
        QTest::keyClick(&field, Qt::Key_A);
        QCOMPARE(flashTime(), 0);
    }

    void endingTheWatchLetsTheCaretBlinkAgain()
    {
        {
            const RestAfterInput rest(*qApp, kTimeout);
            QTRY_COMPARE(flashTime(), 0);
        }
        QCOMPARE(flashTime(), kFlashTime);
    }

    void installingTwiceKeepsOneWatch()
    {
        RestAfterInput::installOn(*qApp);
        RestAfterInput::installOn(*qApp);
        QCOMPARE(qApp->findChildren<RestAfterInput*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    }
};

} // namespace test_rest_after_input

QUILLBOX_TEST_MAIN(test_rest_after_input::TestRestAfterInput)
#include "test_rest_after_input.moc"
