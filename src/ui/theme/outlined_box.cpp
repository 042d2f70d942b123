#include "ui/theme/outlined_box.h"

#include <QColor>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QRect>
#include <array>
#include <cmath>
#include <utility>

namespace {

void drawDirectly(QPainter& painter, const QRectF& box, double radius, const QColor& fill, const QPen& outline)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(outline);
    painter.setBrush(fill);
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

// What a box's picture depends on.
struct PictureKind
{
    int side;
    double ratio;
    double radius;
    QRgb fill;
    QRgb outline;
    double outlineWidth;

    bool operator==(const PictureKind&) const = default;
};

size_t qHash(const PictureKind& kind, size_t seed)
{
    return qHashMulti(seed, kind.side, kind.ratio, kind.radius, kind.fill, kind.outline, kind.outlineWidth);
}

// The box's smallest whole picture, by what it looks like; a list draws a handful of kinds.
const QPixmap& pictureOf(int side, int overhang, double ratio, double radius, const QColor& fill, const QPen& outline)
{
    static QHash<PictureKind, QPixmap> pictures;
    const PictureKind key{side, ratio, radius, fill.rgba(), outline.color().rgba(), outline.widthF()};
    if (const auto found = pictures.constFind(key); found != pictures.cend())
        return *found;
    QPixmap picture(QSize(side, side) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawDirectly(painter, QRectF(overhang, overhang, side - 2 * overhang, side - 2 * overhang), radius, fill, outline);
    painter.end();
    return *pictures.insert(key, picture);
}

} // namespace

void OutlinedBox::paint(QPainter& painter, const QRect& box, double radius, const QColor& fill, const QPen& outline)
{
    const double ratio = painter.device()->devicePixelRatioF();
    // The outline's half past the box, for one wider than a pixel.
    const int overhang = int(std::ceil(std::max(0.0, outline.widthF() / 2 - 0.5)));
    // The corners and the outline lie within this margin of the box's edge; past it the box is the
    // same line after line.
    const int margin = int(std::ceil(radius + outline.widthF())) + overhang;
    const int side = 2 * margin + 1;
    // On a screen of fractional density a box falls on pixels differently depending on where it stands.
    if (box.width() < side || box.height() < side || ratio != std::round(ratio)) {
        drawDirectly(painter, box, radius, fill, outline);
        return;
    }
    const QPixmap& picture = pictureOf(side, overhang, ratio, radius, fill, outline);
    // Three bands across and three down: the corners as drawn, the middles stretched from the
    // picture's middle line, which is one logical pixel wide.
    const QRect whole = box.adjusted(-overhang, -overhang, overhang, overhang);
    const double marginPixels = margin * ratio;
    const double pictureSide = side * ratio;
    const std::array<std::pair<double, double>, 3> targetColumns = {
        {{whole.left(), margin},
         {whole.left() + margin, whole.width() - 2 * margin},
         {whole.right() + 1 - margin, margin}}};
    const std::array<std::pair<double, double>, 3> targetRows = {{{whole.top(), margin},
                                                                  {whole.top() + margin, whole.height() - 2 * margin},
                                                                  {whole.bottom() + 1 - margin, margin}}};
    const std::array<std::pair<double, double>, 3> sourceBands = {
        {{0, marginPixels}, {marginPixels, ratio}, {pictureSide - marginPixels, marginPixels}}};
    for (size_t row = 0; row < 3; ++row) {
        for (size_t column = 0; column < 3; ++column) {
            const QRectF target(targetColumns[column].first, targetRows[row].first, targetColumns[column].second,
                                targetRows[row].second);
            // The middle is the fill alone: filled, it is a copy of the colour rather than a blend.
            if (row == 1 && column == 1 && fill.alpha() == 255) {
                painter.fillRect(target, fill);
                continue;
            }
            painter.drawPixmap(target, picture,
                               QRectF(sourceBands[column].first, sourceBands[row].first, sourceBands[column].second,
                                      sourceBands[row].second));
        }
    }
}
