/*
 * Checks which key-downs of a hotkey HotkeyDebounce counts, and that X11Hotkey refuses to register
 * on the offscreen platform. Each data row replays a list of key-downs and key-ups through keyDown
 * and keyUp. The debounce reads its clock from a variable that the loop sets to each event's time
 * first, so both clocks agree. The rows show the rule: a key-down counts only when at least 400 ms
 * have passed since the last counted one and the key was released since then.
 */
#include "platform/linux/hotkey_debounce.h"
#include "platform/linux/x11_hotkey.h"
#include "platform/platform_error.h"
#include "test_program.h"

#include <QGuiApplication>
#include <QTest>
#include <vector>

namespace test_x11_hotkey {

using std::chrono::milliseconds;

namespace {

// One key event of the hotkey: down or up at a time, on the monotonic clock and on the X server's
// clock alike.
struct KeyEvent
{
    bool down;
    int atMs;
};

KeyEvent down(int atMs)
{
    return {true, atMs};
}

KeyEvent up(int atMs)
{
    return {false, atMs};
}

} // namespace

} // namespace test_x11_hotkey

// QFETCH needs the vector of events as a Qt metatype, and this macro has to stand at global scope,
// hence the closing and reopening of the namespace.
Q_DECLARE_METATYPE(std::vector<test_x11_hotkey::KeyEvent>)

namespace test_x11_hotkey {

// The grab itself needs an X server: tests/platform/x11/.
class TestX11Hotkey : public QObject
{
    Q_OBJECT

private slots:
    void pressesCount_data()
    {
        QTest::addColumn<std::vector<KeyEvent>>("events");
        // For each key-down in order, whether it counts.
        QTest::addColumn<QList<bool>>("counted");

        QTest::newRow("0, 300 and 450 ms: the first and third")
            << std::vector{down(0), up(50), down(300), up(350), down(450), up(500)} << QList{true, false, true};
        // 399 ms after the counted press is still too soon: the second key-down is dropped.
        QTest::newRow("399 ms apart: once") << std::vector{down(0), up(50), down(399)} << QList{true, false};
        // At 400 ms the limit is reached, so the boundary is inclusive.
        QTest::newRow("400 ms apart: twice") << std::vector{down(0), up(50), down(400)} << QList{true, true};
        // Key-downs with no key-up between them, at 500 and 1000 ms, are the key held down and
        // never count, however much time has passed.
        QTest::newRow("detectable auto-repeat while held: once")
            << std::vector{down(0), down(500), down(1000), up(1200)} << QList{true, false, false};
        QTest::newRow("released after a long hold: the next press counts")
            << std::vector{down(0), down(500), up(900), down(1000)} << QList{true, false, true};
        // A key-up and key-down with the same time, at 500 and at 530, are read as one held key
        // and not as a release. Only the press at 1000 ms, after the real release at 900, counts.
        QTest::newRow("auto-repeat as key-up and key-down of one time: once")
            << std::vector{down(0), up(500), down(500), up(530), down(530), up(900), down(1000)}
            << QList{true, false, false, true};
        // The press at 390 is dropped, so 410 is measured from 0 and not from 390. That gives 410
        // ms, which is at least 400, so it counts.
        QTest::newRow("a dropped press does not move the reference")
            << std::vector{down(0), up(10), down(390), up(395), down(410)} << QList{true, false, true};
    }

    void pressesCount()
    {
        QFETCH(std::vector<KeyEvent>, events);
        QFETCH(QList<bool>, counted);
        milliseconds now{0};
        // The lambda captures now by reference, so each assignment in the loop moves the
        // debounce's clock.
        HotkeyDebounce debounce([&now] { return now; });

        QList<bool> results;
        for (const KeyEvent& event : events) {
            now = milliseconds(event.atMs);
            // The X server stamps events with 32-bit millisecond times, so the same time is also
            // passed as its event time.
            const auto eventTime = static_cast<std::uint32_t>(event.atMs);
            // Only key-downs give a result; key-ups just update the debounce's state.
            if (event.down)
                results << debounce.keyDown(eventTime);
            else
                debounce.keyUp(eventTime);
        }
        QCOMPARE(results, counted);
    }

    void withoutX11TheHotkeyIsNotAvailable()
    {
        // Without this check the test would mean nothing on a machine where the xcb platform was
        // chosen.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        X11Hotkey hotkey;
        try {
            hotkey.registerHotkey(QKeySequence(Qt::META | Qt::CTRL | Qt::Key_P));
            QFAIL("registered a hotkey without an X server");
        } catch (const PlatformError& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("not available")), error.what());
        }
        // Called after the failed registration, unregisterAll has to return normally.
        hotkey.unregisterAll();
    }
};

} // namespace test_x11_hotkey

QUILLBOX_TEST_MAIN(test_x11_hotkey::TestX11Hotkey)
#include "test_x11_hotkey.moc"
