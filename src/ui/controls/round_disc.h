#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The filled circle behind the lock's round buttons. The application's focus ring marks the one
// with the keyboard focus.
void paintRoundDisc(QPainter& painter, const QRectF& disc, const QColor& fill);
