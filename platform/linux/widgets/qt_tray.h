#pragma once

#include "platform/tray.h"

#include <memory>

class QMenu;
class QSystemTrayIcon;

// The tray icon through the desktop's tray host (StatusNotifierItem or the XEmbed tray). A session
// often starts the app before its panel is up: the icon then waits and appears once a tray host is
// there.
class QtTray : public Tray
{
    Q_OBJECT

public:
    explicit QtTray(QObject* parent = nullptr);
    ~QtTray() override;

    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    void setMenu(const QList<TrayMenuItem>& items) override;
    void popUpMenu() override;
    void destroy() override;

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
};
