#include "application_identity.h"
#include "test_program.h"

#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <memory>
#include <xcb/xcb.h>

namespace test_desktop_entry_match {

namespace {

// The value of `key` in the app's desktop entry.
QByteArray desktopEntryValue(const QByteArray& key)
{
    QFile entry(QStringLiteral(":/bundle/com.quillbox.app.desktop"));
    if (!entry.open(QIODevice::ReadOnly))
        return {};
    while (!entry.atEnd()) {
        const QByteArray line = entry.readLine().trimmed();
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    }
    return {};
}

} // namespace

// On a real X server: the desktop finds the app's entry for its window by the window's class, which
// Qt derives from the application's identity.
class TestDesktopEntryMatch : public QObject
{
    Q_OBJECT

private slots:
    void theWindowClassIsTheEntrysStartupWMClass()
    {
        ApplicationIdentity::apply();
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const xcb_get_property_cookie_t cookie = xcb_get_property(
            connection, 0, static_cast<xcb_window_t>(window.winId()), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection, cookie, nullptr), &std::free);
        QVERIFY(reply);
        // Instance and class, each ending in a NUL.
        const QList<QByteArray> wmClass = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                                     xcb_get_property_value_length(reply.get()))
                                              .split('\0');
        QVERIFY2(wmClass.size() >= 2, "the window has no WM_CLASS");

        QCOMPARE(desktopEntryValue("StartupWMClass"), wmClass.at(1));
        // Wayland shells match by the desktop file name instead.
        QVERIFY(QFile::exists(QStringLiteral(":/bundle/%1.desktop").arg(QGuiApplication::desktopFileName())));
    }
};

} // namespace test_desktop_entry_match

QUILLBOX_TEST_MAIN(test_desktop_entry_match::TestDesktopEntryMatch)
#include "test_desktop_entry_match.moc"
