#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Arrow keys that walk a column or a row of items and stop at its ends: the keys along the group
// move the focus to the neighbouring item (a row's neighbours follow the layout direction), the
// keys across it do nothing, and so do arrows held with a modifier, so an arrow never drops the
// keyboard out of the group into the page.
class ArrowKeyGroup : public QObject
{
    Q_OBJECT

public:
    ArrowKeyGroup(Qt::Orientation orientation, QObject* parent);

    // Items in the order the arrows walk them.
    void add(QWidget* item);
    // Whether the item belongs to a group, which then answers all its arrow keys.
    static bool holds(const QWidget* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::Orientation m_orientation;
    QList<QPointer<QWidget>> m_items;
};
