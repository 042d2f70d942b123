/*
 * Draws the app's icons from SVG resources, recoloured for each request. storedDocument reads and
 * keeps each file's bytes, svgDocument writes the colour and opacity into a copy, and
 * AppIcons::paint renders it into a centred square, mirroring reading-direction icons in
 * right-to-left layouts. AppIconEngine puts this behind QIcon: it fades the colour in disabled
 * mode and keeps each finished pixmap in a process-wide hash keyed by every input that changes the
 * result. Badges paint a filled circle first, then the icon inset within it.
 */
#include "ui/theme/app_icons.h"

#include "ui/theme/app_colors.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QMetaEnum>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

// An icon's document as stored, where "currentColor" stands for the colour it is drawn in. Each is
// read from the resources once.
QByteArray storedDocument(AppIcon icon)
{
    // Keyed by the enum's integer value. A file that is missing or cannot be opened is stored as
    // an empty document, so it is not looked up again.
    static QHash<int, QByteArray> documents;
    const int value = static_cast<int>(icon);
    auto found = documents.constFind(value);
    if (found == documents.cend()) {
        // The resource name is the enum key, so AppIcon::QrCode reads ":/icons/QrCode.svg".
        QFile file(
            QStringLiteral(":/icons/%1.svg").arg(QLatin1String(QMetaEnum::fromType<AppIcon>().valueToKey(value))));
        found = documents.insert(value, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return *found;
}

QByteArray svgDocument(AppIcon icon, const QColor& color)
{
    // The hex name written in place of currentColor carries no alpha, so the colour's alpha is
    // written separately as stroke and fill opacity.
    const QByteArray opacity = QByteArray::number(color.alphaF());
    QByteArray document = storedDocument(icon);
    document.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    // Puts the opacity attributes on the root element; this relies on each document opening its
    // root tag as "<svg " followed by a space.
    return document.replace("<svg ", R"(<svg stroke-opacity=")" + opacity + R"(" fill-opacity=")" + opacity + R"(" )");
}

// Every icon as drawn, by icon, colour, size and direction: a few hundred small pixmaps at most, drawn
// again on every row. They are kept here rather than in Qt's pixmap cache, which the app empties
// when it rests, so that the first paint after a rest does not render them all anew.
QHash<QString, QPixmap>& drawnIcons()
{
    static QHash<QString, QPixmap> drawn;
    return drawn;
}

// Reads the application's layout direction at call time, which is why the pixmap key records the
// result.
bool mirrored(AppIcon icon)
{
    return AppIcons::pointsAlongReadingDirection(icon) && QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

QColor colorFor(const QColor& color, QIcon::Mode mode)
{
    // The 0.38 factor matches the disabled text colour set in the light palette.
    return mode == QIcon::Disabled ? AppColors::withAlpha(color, 0.38) : color;
}

class AppIconEngine : public QIconEngine
{
public:
    AppIconEngine(AppIcon icon, const QColor& color) : m_icon(icon), m_color(color) {}

    // Paints straight onto the caller's painter, bypassing the pixmap cache.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        AppIcons::paint(painter, rect, m_icon, colorFor(m_color, mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const QColor color = colorFor(m_color, mode);
        // The key holds the ARGB colour after fading and whether the icon is mirrored, so a
        // disabled icon or a change of layout direction gets its own entry. For example, Back
        // (value 4) at 24x24 and scale 2 is keyed with "4", its colour, "24x24@2" and its mirrored
        // flag.
        const QString key = QStringLiteral("appicon:%1:%2:%3x%4@%5:%6")
                                .arg(static_cast<int>(m_icon))
                                .arg(color.name(QColor::HexArgb))
                                .arg(size.width())
                                .arg(size.height())
                                .arg(scale)
                                .arg(mirrored(m_icon));
        if (const auto drawn = drawnIcons().constFind(key); drawn != drawnIcons().cend())
            return *drawn;
        // The pixmap is in device pixels while painting uses logical ones: 24x24 at scale 2 gives
        // a 48x48 pixmap drawn into a 24x24 rectangle.
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        AppIcons::paint(&painter, QRectF(QPointF(0, 0), QSizeF(size)), m_icon, color);
        // The painter is ended before the pixmap is stored, so the cached copy holds the finished
        // drawing.
        painter.end();
        drawnIcons().insert(key, pixmap);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // A square of the smaller side, matching the centred square that paint draws into.
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    // The clone gets the same icon and colour and shares the same process-wide cache.
    QIconEngine* clone() const override { return new AppIconEngine(m_icon, m_color); }
    QString key() const override { return QStringLiteral("AppIconEngine"); }

private:
    AppIcon m_icon;
    QColor m_color;
};

} // namespace

namespace AppIcons {

QIcon icon(AppIcon which, const QColor& color)
{
    return QIcon(new AppIconEngine(which, color));
}

void paint(QPainter* painter, const QRectF& target, AppIcon which, const QColor& color)
{
    QSvgRenderer renderer(svgDocument(which, color));
    // Centres a square of the smaller side: a 40x24 target at the origin gives a 24x24 square
    // starting at x 8.
    const qreal side = qMin(target.width(), target.height());
    const QRectF square(target.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (mirrored(which)) {
        // Translating by twice the centre and then flipping maps each x to 2·cx − x, which mirrors
        // the square onto itself.
        painter->translate(square.center().x() * 2, 0);
        painter->scale(-1, 1);
    }
    renderer.render(painter, square);
    painter->restore();
}

void paintBadge(QPainter* painter, const Badge& badge)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(badge.fill);
    painter->drawEllipse(QRectF(0, 0, badge.diameter, badge.diameter));
    painter->restore();
    // Centres the icon in the circle: diameter 40 and icon size 24 give an inset of 8. Callers
    // place the badge by moving the painter's origin.
    const qreal inset = (badge.diameter - badge.iconSize) / 2.0;
    paint(painter, QRectF(inset, inset, badge.iconSize, badge.iconSize), badge.icon, badge.iconColor);
}

QPixmap badgePixmap(const Badge& badge, qreal devicePixelRatio)
{
    // Sized in device pixels and drawn in logical ones, as for icon pixmaps.
    QPixmap pixmap(QSize(badge.diameter, badge.diameter) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintBadge(&painter, badge);
    return pixmap;
}

bool pointsAlongReadingDirection(AppIcon which)
{
    // Only these icons mirror in right-to-left layouts; a new directional icon must be added here
    // to follow the layout direction.
    switch (which) {
    case AppIcon::Back:
    case AppIcon::Forward:
    case AppIcon::ChevronLeft:
    case AppIcon::ChevronRight:
    case AppIcon::Backspace:
    case AppIcon::Login:
    case AppIcon::Logout:
        return true;
    default:
        return false;
    }
}

} // namespace AppIcons
