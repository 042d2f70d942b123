#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>

// Where texts of both directions end up on screen, for tests of the order a reader sees.
namespace VisualOrder {

// Where the character at `index` stands on one line, the text laid out in the direction of its own
// letters, as a label lays it out.
inline qreal xOf(const QString& text, qsizetype index)
{
    QTextLayout layout(text, QFont());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    return line.cursorToX(int(index));
}

} // namespace VisualOrder
