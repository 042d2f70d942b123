/*
 * Records what the app asks of the tray: the menu last set, the tool tip, how often the menu is
 * built or popped up, and whether the tray was destroyed. click() lets a test fire a menu item's
 * signal.
 */
#pragma once

#include "platform/tray.h"

class FakeTray : public Tray
{
public:
    // Once a non-null icon has been set, the flag stays true even if a null icon follows.
    void setIcon(const QIcon& icon) override { m_hasIcon = !icon.isNull() || m_hasIcon; }
    void setToolTip(const QString& text) override { m_toolTip = text; }
    void setMenu(const QList<TrayMenuItem>& items) override
    {
        m_menu = items;
        ++m_menuBuilds;
    }
    void popUpMenu() override { ++m_popUps; }
    void destroy() override { m_destroyed = true; }

    const QList<TrayMenuItem>& menu() const { return m_menu; }
    const QString& toolTip() const { return m_toolTip; }
    int menuBuilds() const { return m_menuBuilds; }
    int popUps() const { return m_popUps; }
    bool isDestroyed() const { return m_destroyed; }
    // The label of the menu item with that key, or the empty text.
    QString label(const QString& key) const
    {
        // When keys repeat, the first item with a matching key wins.
        for (const TrayMenuItem& item : m_menu) {
            if (item.key == key)
                return item.label;
        }
        return {};
    }
    void click(const QString& key) { emit menuItemClicked(key); }

private:
    QList<TrayMenuItem> m_menu;
    QString m_toolTip;
    bool m_hasIcon = false;
    bool m_destroyed = false;
    int m_menuBuilds = 0;
    int m_popUps = 0;
};
