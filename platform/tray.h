#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

struct TrayMenuItem
{
    QString key;
    QString label;
    bool checkable = false;
    bool checked = false;
    bool separator = false;
};

// The app's icon in the desktop's tray with its context menu.
class Tray : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& text) = 0;
    // Replaces the whole menu. A label may hold a tab: the text after it shows as the shortcut.
    virtual void setMenu(const QList<TrayMenuItem>& items) = 0;
    // Opens the menu at the pointer, for a press on the icon that the tray does not answer itself.
    virtual void popUpMenu() = 0;
    virtual void destroy() = 0;

signals:
    // A press of the primary or secondary button on the icon.
    void iconPressed();
    void menuItemClicked(const QString& key);
};
