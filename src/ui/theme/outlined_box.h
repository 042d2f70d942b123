#pragma once

class QColor;
class QPainter;
class QPen;
class QRect;

// A rounded box of one fill colour inside a one-colour outline, as QPainter::drawRoundedRect draws
// it antialiased within `box` shrunk by half a pixel. The rows and cards of a long list draw many
// such boxes at every keystroke, and the antialiasing rasteriser fills each one pixel by pixel;
// here the box is drawn once as a small picture whose corners are placed and whose straight middle
// is stretched, which looks the same.
namespace OutlinedBox {

void paint(QPainter& painter, const QRect& box, double radius, const QColor& fill, const QPen& outline);

} // namespace OutlinedBox
