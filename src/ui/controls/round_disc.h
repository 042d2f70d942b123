#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The filled circle behind the lock's round buttons, with the primary-coloured ring that shows
// keyboard focus.
void paintRoundDisc(QPainter& painter, const QRectF& disc, const QColor& fill, bool focused);
