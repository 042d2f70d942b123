#pragma once

#include <QWidget>

// Holds a column in the middle of the width there is: the column grows up to its maximum width
// and both sides share what is left. While the column still grows, each side keeps `sideShare`
// hundredths of the column's width, so a page can keep a little air at its edges.
class CentredColumn : public QWidget
{
    Q_OBJECT

public:
    explicit CentredColumn(QWidget* column, int sideShare = 0, QWidget* parent = nullptr);
};
