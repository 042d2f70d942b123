#include "platform/linux/widgets/qt_tray.h"

#include <QCursor>
#include <QLoggingCategory>
#include <QMenu>
#include <QSystemTrayIcon>

// Off unless QT_LOGGING_RULES switches it on ("quillbox.tray.debug=true"), like the app's own.
Q_LOGGING_CATEGORY(lcTray, "quillbox.tray", QtInfoMsg)

QtTray::QtTray(QObject* parent) : Tray(parent), m_icon(std::make_unique<QSystemTrayIcon>())
{
    // The secondary button opens the context menu through the tray host itself.
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit iconPressed();
    });
}

QtTray::~QtTray() = default;

void QtTray::setIcon(const QIcon& icon)
{
    if (!m_icon)
        return;
    m_icon->setIcon(icon);
    if (m_icon->isVisible())
        return;
    // Shown without a tray host, the icon waits for one: Qt chooses the StatusNotifierItem protocol
    // once, when the icon is made, and only if a host of it is registered then; otherwise it docks
    // the icon in the XEmbed tray, and docks it again whenever a new owner of the screen's tray
    // selection announces itself. Asking for the tray in the meantime would cost an X round trip
    // each time and tell no more.
    if (lcTray().isDebugEnabled() && !QSystemTrayIcon::isSystemTrayAvailable())
        qCDebug(lcTray) << "QtTray: no tray host yet; the icon appears when one starts";
    m_icon->show();
}

void QtTray::setToolTip(const QString& text)
{
    if (m_icon)
        m_icon->setToolTip(text);
}

void QtTray::setMenu(const QList<TrayMenuItem>& items)
{
    if (!m_icon)
        return;
    auto menu = std::make_unique<QMenu>();
    for (const TrayMenuItem& item : items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.label);
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
        connect(action, &QAction::triggered, this, [this, key = item.key] { emit menuItemClicked(key); });
    }
    m_icon->setContextMenu(menu.get());
    // The old menu may be the one whose click is being handled.
    if (m_menu)
        m_menu.release()->deleteLater();
    m_menu = std::move(menu);
}

void QtTray::popUpMenu()
{
    if (m_menu)
        m_menu->popup(QCursor::pos());
}

void QtTray::destroy()
{
    // The menu's own Quit item may be what asked for this.
    if (m_icon) {
        m_icon->hide();
        m_icon.release()->deleteLater();
    }
    if (m_menu)
        m_menu.release()->deleteLater();
}
