#pragma once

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

class Tray : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isAvailable() const = 0;
    virtual void setIcon(const QString& iconPath) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual void setMenu(const QList<TrayMenuItem>& items) = 0;
    virtual void destroy() = 0;

signals:
    void iconClicked();
    void menuItemClicked(const QString& key);
};
