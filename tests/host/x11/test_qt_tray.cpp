#include "platform/linux/widgets/qt_tray.h"
#include "test_program.h"

#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace test_qt_tray {

namespace {

// A tray host of the XEmbed kind on a connection of its own: it owns the screen's tray selection,
// announces itself as the XEmbed tray protocol has it, and keeps the requests to dock an icon that reach it.
class TrayHost
{
public:
    TrayHost() : m_connection(xcb_connect(nullptr, &m_screenNumber))
    {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int skip = m_screenNumber; skip > 0; --skip)
            xcb_screen_next(&screens);
        const xcb_window_t root = screens.data->root;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S" + QByteArray::number(m_screenNumber));
        m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t announcement{};
        announcement.response_type = XCB_CLIENT_MESSAGE;
        announcement.format = 32;
        announcement.window = root;
        announcement.type = atom("MANAGER");
        announcement.data.data32[0] = XCB_CURRENT_TIME;
        announcement.data.data32[1] = selection;
        announcement.data.data32[2] = m_window;
        xcb_send_event(m_connection, false, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&announcement));
        xcb_flush(m_connection);
    }

    ~TrayHost() { xcb_disconnect(m_connection); }
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    // Whether an icon has asked to dock since the host started.
    bool dockRequested()
    {
        constexpr quint32 kRequestDock = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (message->type == m_opcode && message->data.data32[1] == kRequestDock)
                    m_docks = true;
            }
            std::free(event);
        }
        return m_docks;
    }

private:
    xcb_atom_t atom(const QByteArray& name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, false, name.size(), name.constData()), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    int m_screenNumber = 0;
    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
    bool m_docks = false;
};

QIcon trayIcon()
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkBlue);
    return QIcon(pixmap);
}

} // namespace

// The tray icon on a real X server, whose tray host may start before the app or after it.
class TestQtTray : public QObject
{
    Q_OBJECT

private slots:
    // Every case starts on a screen without a tray host, the last case's gone for Qt as well.
    void init() { QTRY_VERIFY(!QSystemTrayIcon::isSystemTrayAvailable()); }

    void theIconDocksWhenATrayHostIsThere_data()
    {
        QTest::addColumn<bool>("hostFirst");
        QTest::newRow("host running before the icon") << true;
        QTest::newRow("host starting after the icon") << false;
    }

    // A host that starts later is learnt of from its announcement, well within the two seconds
    // that a poll for the tray would take to notice it.
    void theIconDocksWhenATrayHostIsThere()
    {
        QFETCH(bool, hostFirst);
        std::unique_ptr<TrayHost> host;
        if (hostFirst)
            host = std::make_unique<TrayHost>();
        QtTray tray;
        tray.setIcon(trayIcon());
        QCoreApplication::processEvents();
        if (!hostFirst)
            host = std::make_unique<TrayHost>();
        QTRY_VERIFY_WITH_TIMEOUT(host->dockRequested(), 1500);
    }
};

} // namespace test_qt_tray

QUILLBOX_TEST_MAIN(test_qt_tray::TestQtTray)
#include "test_qt_tray.moc"
