#pragma once

class QLayout;

// What becomes of the widgets of a layout that is emptied.
enum class EmptiedWidgets {
    Deleted, // the content is built anew
    Kept,    // the same widgets are placed again, in another arrangement
};

// Takes every item out of `layout` and out of the layouts nested in it, deleting the items and
// the nested layouts; the widgets are deleted or kept as asked.
void emptyLayout(QLayout* layout, EmptiedWidgets widgets);
