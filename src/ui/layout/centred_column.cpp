/*
 * Lays out stretches of sideShare, the column at 100, and sideShare again. With sideShare 10, each
 * side takes 10 parts for the column's 100.
 */
#include "ui/layout/centred_column.h"

#include <QHBoxLayout>

namespace {

constexpr int kColumnShare = 100;

} // namespace

CentredColumn::CentredColumn(QWidget* column, int sideShare, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(sideShare);
    layout->addWidget(column, kColumnShare);
    layout->addStretch(sideShare);
}
