#pragma once

#include <QtGlobal>

class QPainter;

// The four-colour "G" of Google's sign-in branding, drawn in a 24-unit design square scaled to
// the painted width: blue right arc with the bar, green lower arc, yellow left arc, red upper arc.
class GoogleIconPainter
{
public:
    void paint(QPainter& painter, qreal width) const;
};
