/*
 * Empties nested layouts first. Deleting a nested layout's item deletes that layout; widgets are
 * deleted only when asked.
 */
#include "ui/layout/layout_emptying.h"

#include <QLayout>
#include <QWidget>

void emptyLayout(QLayout* layout, EmptiedWidgets widgets)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout())
            emptyLayout(nested, widgets);
        if (widgets == EmptiedWidgets::Deleted)
            delete item->widget();
        delete item;
    }
}
