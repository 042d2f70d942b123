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
    m_retry.setInterval(kRetryMilliseconds);
    connect(&m_retry, &QTimer::timeout, this, &QtTray::showWhenTrayHostIsUp);
}

QtTray::~QtTray() = default;

void QtTray::setIcon(const QIcon& icon)
{
    if (!m_icon)
        return;
    m_icon->setIcon(icon);
    showWhenTrayHostIsUp();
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
    m_retry.stop();
    // The menu's own Quit item may be what asked for this.
    if (m_icon) {
        m_icon->hide();
        m_icon.release()->deleteLater();
    }
    if (m_menu)
        m_menu.release()->deleteLater();
}

void QtTray::showWhenTrayHostIsUp()
{
    if (!m_icon)
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!m_retry.isActive()) {
            qCDebug(lcTray) << "QtTray: no tray host yet; the icon appears when one starts";
            m_retry.start();
        }
        return;
    }
    m_retry.stop();
    m_icon->show();
}
