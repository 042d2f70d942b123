/*
 * Tests X11Hotkey against a real X server, which only an xcb platform gives. Each test registers
 * Super+Ctrl+P and makes key presses with xdotool, which the server delivers as if a keyboard had
 * sent them. The grab must catch the combination with or without NumLock or CapsLock on, and must
 * let other combinations pass. After unregisterAll nothing arrives. A second test connection that
 * already holds the same grab makes registerHotkey throw PlatformError.
 */
#include "platform/linux/x11_hotkey.h"
#include "platform/platform_error.h"
#include "test_program.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace test_x11_hotkey_grab {

namespace {

// Qt's META here matches XCB_MOD_MASK_4, which the other client grabs below, together with
// Control.
const QKeySequence kHotkey(Qt::META | Qt::CTRL | Qt::Key_P);

// Fake key input through the XTest extension, as a real keyboard would send it to the server.
bool xdotoolKey(const QString& keys)
{
    // QProcess::execute returns the exit code, or a negative value when xdotool cannot start or
    // crashes, so only 0 counts as sent.
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}) == 0;
}

} // namespace

// Runs on a real X server (the suite's Xvfb), where the grab has to catch keys that no window of
// this process is asked to receive.
class TestX11HotkeyGrab : public QObject
{
    Q_OBJECT

private slots:
    // A failure here fails the whole suite, because every test needs the xcb platform.
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void grabbedKeysArriveWhateverTheLockKeys_data()
    {
        QTest::addColumn<QString>("lockKey");

        QTest::newRow("no lock") << QString();
        QTest::newRow("NumLock on") << QStringLiteral("Num_Lock");
        QTest::newRow("CapsLock on") << QStringLiteral("Caps_Lock");
    }

    void grabbedKeysArriveWhateverTheLockKeys()
    {
        QFETCH(QString, lockKey);
        X11Hotkey hotkey;
        hotkey.registerHotkey(kHotkey);
        QSignalSpy presses(&hotkey, &Hotkey::pressed);
        // Pressing a lock key switches it on; the guard presses it again, so the next row starts
        // with it off.
        if (!lockKey.isEmpty())
            QVERIFY(xdotoolKey(lockKey));
        const auto unlock = qScopeGuard([&lockKey] {
            if (!lockKey.isEmpty())
                xdotoolKey(lockKey);
        });

        QVERIFY(xdotoolKey(QStringLiteral("super+ctrl+p")));

        // The press arrives through the event loop, so the count is polled.
        QTRY_COMPARE(presses.size(), 1);
        // The signal carries the registered sequence, which must match the one asked for.
        QCOMPARE(presses.first().first().value<QKeySequence>(), kHotkey);
    }

    void otherKeysPassThrough()
    {
        X11Hotkey hotkey;
        hotkey.registerHotkey(kHotkey);
        QSignalSpy presses(&hotkey, &Hotkey::pressed);

        QVERIFY(xdotoolKey(QStringLiteral("ctrl+p")));
        QVERIFY(xdotoolKey(QStringLiteral("super+p")));

        // The absence of a press can only be checked by waiting a fixed time for stray events.
        QTest::qWait(200);
        QVERIFY(presses.isEmpty());
    }

    void unregisteredKeysNoLongerArrive()
    {
        X11Hotkey hotkey;
        hotkey.registerHotkey(kHotkey);
        QSignalSpy presses(&hotkey, &Hotkey::pressed);

        hotkey.unregisterAll();
        QVERIFY(xdotoolKey(QStringLiteral("super+ctrl+p")));

        QTest::qWait(200);
        QVERIFY(presses.isEmpty());
    }

    void aHotkeyHeldByAnotherApplicationIsNotAvailable()
    {
        // Another client on its own connection holds Super+Ctrl+P without locks.
        xcb_connection_t* other = xcb_connect(nullptr, nullptr);
        // xcb_connect always returns a connection object, so failure shows only through
        // xcb_connection_has_error.
        QVERIFY(!xcb_connection_has_error(other));
        // Disconnecting at the end also releases the grab this connection holds, so later tests
        // can grab the key.
        const auto disconnect = qScopeGuard([other] { xcb_disconnect(other); });
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
        // The returned array is allocated for the caller and ends with XCB_NO_SYMBOL; the first
        // keycode for the p key is enough here.
        xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(symbols, XK_p);
        const xcb_keycode_t keycode = keycodes[0];
        std::free(keycodes);
        xcb_key_symbols_free(symbols);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        // xcb_request_check returns null when the grab succeeded. It is made without lock
        // modifiers, so X11Hotkey's own grab of that exact combination collides with it.
        QVERIFY(!xcb_request_check(other, xcb_grab_key_checked(other, 0, root, XCB_MOD_MASK_4 | XCB_MOD_MASK_CONTROL,
                                                               keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));

        X11Hotkey hotkey;
        // The server refuses a grab that another client already holds, and registerHotkey must
        // turn that into PlatformError.
        QVERIFY_THROWS_EXCEPTION(PlatformError, hotkey.registerHotkey(kHotkey));
    }
};

} // namespace test_x11_hotkey_grab

QUILLBOX_TEST_MAIN(test_x11_hotkey_grab::TestX11HotkeyGrab)
#include "test_x11_hotkey_grab.moc"
