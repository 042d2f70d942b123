#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Arrow keys that walk a column, a row or a grid of items and stop at its ends: Up and Down move
// the focus to the neighbouring row, Left and Right to the neighbouring column (mirrored where the
// item lays out right to left), passing over empty places and items that cannot take the focus.
// A key with no item that way does nothing, and so does an arrow held with a modifier, so an
// arrow never drops the keyboard out of the group into the page.
class ArrowKeyGroup : public QObject
{
    Q_OBJECT

public:
    // A column or a row, its items added in the order the arrows walk them.
    ArrowKeyGroup(Qt::Orientation orientation, QObject* parent);
    // A grid, its items added at their places.
    explicit ArrowKeyGroup(QObject* parent);

    // The next place of the column or row.
    void add(QWidget* item);
    void add(QWidget* item, int row, int column);
    // Whether the item belongs to a group, which then answers all its arrow keys.
    static bool holds(const QWidget* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Place
    {
        QPointer<QWidget> item;
        int row;
        int column;
    };

    // The item at the place, if one there can take the focus.
    QWidget* focusableAt(int row, int column) const;

    Qt::Orientation m_orientation = Qt::Horizontal;
    QList<Place> m_places;
    int m_rows = 0;
    int m_columns = 0;
};
