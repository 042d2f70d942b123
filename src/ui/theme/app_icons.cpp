#include "ui/theme/app_icons.h"

#include "ui/theme/app_colors.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace {

// Every shape is stroked in the icon's colour unless it names its own fill; "C" stands for that
// colour until the document is rendered.
QLatin1String shapes(AppIcon icon)
{
    switch (icon) {
    case AppIcon::Add:
        return QLatin1String(R"(<path d="M12 5v14M5 12h14"/>)");
    case AppIcon::AddLink:
        return QLatin1String(R"(<path d="M9 17H7A5 5 0 0 1 7 7h2M15 7h2a5 5 0 0 1 3.5 8.5M8 12h8M18 16v6M15 19h6"/>)");
    case AppIcon::Analytics:
        return QLatin1String(R"(<path d="M4 20h16M7 16v-5M12 16V6M17 16v-8"/>)");
    case AppIcon::Attachment:
        return QLatin1String(
            R"(<path d="M20.5 11.5l-8.6 8.6a5.5 5.5 0 0 1-7.8-7.8l8.6-8.6a3.7 3.7 0 0 1 5.2 5.2l-8.6 8.6a1.8 1.8 0 0 1-2.6-2.6l8-8"/>)");
    case AppIcon::Back:
        return QLatin1String(R"(<path d="M19 12H5M11 6l-6 6 6 6"/>)");
    case AppIcon::Backspace:
        return QLatin1String(
            R"(<path d="M20 5H9l-6 7 6 7h11a1.5 1.5 0 0 0 1.5-1.5v-11A1.5 1.5 0 0 0 20 5zM11.5 9.5l5 5M16.5 9.5l-5 5"/>)");
    case AppIcon::Bug:
        return QLatin1String(
            R"(<rect x="8" y="7" width="8" height="13" rx="4"/>)"
            R"(<path d="M12 11v5M3 13.5h5M16 13.5h5M4 8l4 2M20 8l-4 2M4 19.5l4-2M20 19.5l-4-2M9.5 4l1.2 3M14.5 4l-1.2 3"/>)");
    case AppIcon::Camera:
        return QLatin1String(
            R"(<path d="M4 7h3l2-3h6l2 3h3a1 1 0 0 1 1 1v11a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V8a1 1 0 0 1 1-1z"/>)"
            R"(<circle cx="12" cy="13" r="3.5"/>)");
    case AppIcon::CameraOff:
        return QLatin1String(
            R"(<path d="M4 7h3l2-3h6l2 3h3a1 1 0 0 1 1 1v11a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V8a1 1 0 0 1 1-1z"/>)"
            R"(<circle cx="12" cy="13" r="3.5"/><path d="M3 3l18 18"/>)");
    case AppIcon::Check:
        return QLatin1String(R"(<path d="M5 12.5l4.5 4.5L19 7.5"/>)");
    case AppIcon::CheckCircle:
        return QLatin1String(R"(<circle cx="12" cy="12" r="9"/><path d="M8 12.5l2.8 2.8L16.5 9.5"/>)");
    case AppIcon::ChevronDown:
        return QLatin1String(R"(<path d="M6 9l6 6 6-6"/>)");
    case AppIcon::ChevronLeft:
        return QLatin1String(R"(<path d="M15 6l-6 6 6 6"/>)");
    case AppIcon::ChevronRight:
        return QLatin1String(R"(<path d="M9 6l6 6-6 6"/>)");
    case AppIcon::ChevronUp:
        return QLatin1String(R"(<path d="M6 15l6-6 6 6"/>)");
    case AppIcon::Clipboard:
        return QLatin1String(R"(<path d="M9 4H7a2 2 0 0 0-2 2v13a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V6a2 2 0 0 0-2-2h-2"/>)"
                             R"(<rect x="9" y="2.5" width="6" height="4" rx="1"/>)");
    case AppIcon::Close:
        return QLatin1String(R"(<path d="M6 6l12 12M18 6L6 18"/>)");
    case AppIcon::Cloud:
        return QLatin1String(R"(<path d="M7 19a5 5 0 0 1-.9-9.9A6 6 0 0 1 17.7 8 4.5 4.5 0 0 1 17.5 19z"/>)");
    case AppIcon::CloudUpload:
        return QLatin1String(R"(<path d="M7 19a5 5 0 0 1-.9-9.9A6 6 0 0 1 17.7 8 4.5 4.5 0 0 1 17.5 19z"/>)"
                             R"(<path d="M12 16.5v-6M9.5 13L12 10.5l2.5 2.5"/>)");
    case AppIcon::Copy:
        return QLatin1String(R"(<rect x="8.5" y="8.5" width="12" height="12" rx="2"/>)"
                             R"(<path d="M15.5 8.5V5.5a2 2 0 0 0-2-2h-8a2 2 0 0 0-2 2v8a2 2 0 0 0 2 2h3"/>)");
    case AppIcon::Delete:
        return QLatin1String(
            R"(<path d="M4 7h16M10 11v6M14 11v6M6 7l1 12a2 2 0 0 0 2 2h6a2 2 0 0 0 2-2l1-12M9 7V4h6v3"/>)");
    case AppIcon::Devices:
        return QLatin1String(R"(<rect x="2.5" y="4" width="14" height="10" rx="1.5"/><path d="M6 18h7M9.5 14v4"/>)"
                             R"(<rect x="17.5" y="9" width="4.5" height="11" rx="1"/>)");
    case AppIcon::Dice:
        return QLatin1String(
            R"(<rect x="3" y="3" width="18" height="18" rx="4"/>)"
            R"(<g fill="C" stroke="none"><circle cx="8" cy="8" r="1.5"/><circle cx="16" cy="8" r="1.5"/>)"
            R"(<circle cx="12" cy="12" r="1.5"/><circle cx="8" cy="16" r="1.5"/><circle cx="16" cy="16" r="1.5"/></g>)");
    case AppIcon::Download:
        return QLatin1String(R"(<path d="M12 3v12M7 10l5 5 5-5M4 15v4a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-4"/>)");
    case AppIcon::DragHandle:
        return QLatin1String(R"(<path d="M5 9h14M5 15h14"/>)");
    case AppIcon::Edit:
        return QLatin1String(R"(<path d="M4 20h4L18.5 9.5a2.1 2.1 0 0 0-3-3L5 17v3zM13.5 8.5l3 3"/>)");
    case AppIcon::ErrorOutline:
        return QLatin1String(R"(<circle cx="12" cy="12" r="9"/><path d="M12 7.5v5.5"/>)"
                             R"(<circle cx="12" cy="16.5" r="1.2" fill="C" stroke="none"/>)");
    case AppIcon::Fingerprint:
        return QLatin1String(R"(<path d="M5.5 8.5A8 8 0 0 1 19 7.5M4 13a8 8 0 0 1 .3-2M20 13.5a8 8 0 0 0-.2-3)"
                             R"( M8 18.5A9 9 0 0 0 9 14v-2a3 3 0 0 1 6 0v1M12 12v2.5a11 11 0 0 1-2 6.5)"
                             R"( M15 16.5a14 14 0 0 1-1.2 4M17.8 17a16 16 0 0 0 .2-2.5V12a6 6 0 0 0-11.2-3"/>)");
    case AppIcon::Folder:
        return QLatin1String(
            R"(<path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"/>)");
    case AppIcon::Forward:
        return QLatin1String(R"(<path d="M5 12h14M13 6l6 6-6 6"/>)");
    case AppIcon::Help:
        return QLatin1String(
            R"(<circle cx="12" cy="12" r="9"/><path d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.6.3-1 .9-1 1.6v.4"/>)"
            R"(<circle cx="12" cy="16.8" r="1.2" fill="C" stroke="none"/>)");
    case AppIcon::Image:
        return QLatin1String(R"(<rect x="3" y="3" width="18" height="18" rx="2"/><circle cx="8.5" cy="8.5" r="1.5"/>)"
                             R"(<path d="M21 15l-5-5L5 21"/>)");
    case AppIcon::Info:
        return QLatin1String(R"(<circle cx="12" cy="12" r="9"/><path d="M12 11v5.5"/>)"
                             R"(<circle cx="12" cy="7.5" r="1.2" fill="C" stroke="none"/>)");
    case AppIcon::Key:
        return QLatin1String(
            R"(<circle cx="7.5" cy="15.5" r="4"/><path d="M10.5 12.5L19 4M15.5 7.5l2.5 2.5M13.5 9.5l2 2"/>)");
    case AppIcon::Keypad:
        return QLatin1String(
            R"(<g fill="C" stroke="none"><circle cx="6" cy="4" r="1.6"/><circle cx="12" cy="4" r="1.6"/>)"
            R"(<circle cx="18" cy="4" r="1.6"/><circle cx="6" cy="10" r="1.6"/><circle cx="12" cy="10" r="1.6"/>)"
            R"(<circle cx="18" cy="10" r="1.6"/><circle cx="6" cy="16" r="1.6"/><circle cx="12" cy="16" r="1.6"/>)"
            R"(<circle cx="18" cy="16" r="1.6"/><circle cx="12" cy="21.5" r="1.6"/></g>)");
    case AppIcon::Language:
        return QLatin1String(
            R"(<circle cx="12" cy="12" r="9"/><path d="M3 12h18M12 3a14 14 0 0 1 0 18M12 3a14 14 0 0 0 0 18"/>)");
    case AppIcon::Link:
        return QLatin1String(R"(<path d="M9 17H7A5 5 0 0 1 7 7h2M15 7h2a5 5 0 0 1 0 10h-2M8 12h8"/>)");
    case AppIcon::LinkOff:
        return QLatin1String(R"(<path d="M9 17H7A5 5 0 0 1 5 7.4M15 7h2a5 5 0 0 1 2.6 9.3M8 12h4M3 3l18 18"/>)");
    case AppIcon::Lock:
        return QLatin1String(
            R"(<rect x="5" y="11" width="14" height="10" rx="2"/><path d="M8 11V7a4 4 0 0 1 8 0v4"/>)");
    case AppIcon::LockFilled:
        return QLatin1String(R"(<rect x="5" y="11" width="14" height="10" rx="2" fill="C"/>)"
                             R"(<path d="M8 11V7a4 4 0 0 1 8 0v4"/>)");
    case AppIcon::LockOpen:
        return QLatin1String(
            R"(<rect x="5" y="11" width="14" height="10" rx="2"/><path d="M8 11V7a4 4 0 0 1 7.8-1.2"/>)");
    case AppIcon::Login:
        return QLatin1String(R"(<path d="M15 3h4a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2h-4M10 17l5-5-5-5M15 12H3"/>)");
    case AppIcon::Logout:
        return QLatin1String(R"(<path d="M9 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h4M16 17l5-5-5-5M21 12H9"/>)");
    case AppIcon::Mail:
        return QLatin1String(R"(<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M3.5 7l8.5 6 8.5-6"/>)");
    case AppIcon::Notifications:
        return QLatin1String(R"(<path d="M6 16V11a6 6 0 0 1 12 0v5l1.5 2h-15zM10 20.5a2 2 0 0 0 4 0"/>)");
    case AppIcon::MoreVertical:
        return QLatin1String(R"(<g fill="C" stroke="none"><circle cx="12" cy="5" r="1.8"/>)"
                             R"(<circle cx="12" cy="12" r="1.8"/><circle cx="12" cy="19" r="1.8"/></g>)");
    case AppIcon::Person:
        return QLatin1String(R"(<circle cx="12" cy="8" r="4"/><path d="M4 21a8 8 0 0 1 16 0"/>)");
    case AppIcon::PhoneLock:
        return QLatin1String(R"(<rect x="6" y="2" width="12" height="20" rx="2"/><path d="M11 18.5h2"/>)"
                             R"(<rect x="9" y="10" width="6" height="4.5" rx="1" fill="C" stroke="none"/>)"
                             R"(<path d="M10.4 10V8.6a1.6 1.6 0 0 1 3.2 0V10" stroke-width="1.5"/>)");
    case AppIcon::Pin:
        return QLatin1String(R"(<path d="M9 4h6M10 4v5l-3 4h10l-3-4V4M12 13v7"/>)");
    case AppIcon::QrCode:
        return QLatin1String(
            R"(<rect x="3" y="3" width="7" height="7" rx="1"/><rect x="14" y="3" width="7" height="7" rx="1"/>)"
            R"(<rect x="3" y="14" width="7" height="7" rx="1"/>)"
            R"(<path d="M14 14h3v3h-3zM20.5 14v.01M17 20.5h3.5V17M14 20.5v.01"/>)");
    case AppIcon::QrScanner:
        return QLatin1String(R"(<path d="M3 8V5a2 2 0 0 1 2-2h3M16 3h3a2 2 0 0 1 2 2v3M21 16v3a2 2 0 0 1-2 2h-3)"
                             R"(M8 21H5a2 2 0 0 1-2-2v-3M7 12h10"/>)");
    case AppIcon::RadioButton:
        return QLatin1String(
            R"(<circle cx="12" cy="12" r="9"/><circle cx="12" cy="12" r="4" fill="C" stroke="none"/>)");
    case AppIcon::Refresh:
        return QLatin1String(R"(<path d="M20 12a8 8 0 1 1-2.3-5.7L20 8.5M20 4v4.5h-4.5"/>)");
    case AppIcon::Search:
        return QLatin1String(R"(<circle cx="10.5" cy="10.5" r="6.5"/><path d="M20 20l-4.9-4.9"/>)");
    case AppIcon::SearchOff:
        return QLatin1String(R"(<circle cx="10.5" cy="10.5" r="6.5"/><path d="M20 20l-4.9-4.9M8 8l5 5M13 8l-5 5"/>)");
    case AppIcon::Settings:
        return QLatin1String(
            R"(<circle cx="12" cy="12" r="6.5"/><circle cx="12" cy="12" r="2.5"/>)"
            R"(<path stroke-width="3" d="M19 12h2M3 12h2M12 19v2M12 3v2M16.9 16.9l1.4 1.4M5.7 5.7l1.4 1.4)"
            R"(M7.1 16.9l-1.4 1.4M18.3 5.7l-1.4 1.4"/>)");
    case AppIcon::Shield:
        return QLatin1String(R"(<path d="M12 3l7 3v5c0 4.5-3 8.5-7 10-4-1.5-7-5.5-7-10V6z"/>)");
    case AppIcon::ShieldCheck:
        return QLatin1String(R"(<path d="M12 3l7 3v5c0 4.5-3 8.5-7 10-4-1.5-7-5.5-7-10V6z"/>)"
                             R"(<path d="M9 12l2.2 2.2L15.5 10"/>)");
    case AppIcon::ShieldFilled:
        return QLatin1String(R"(<path fill="C" d="M12 3l7 3v5c0 4.5-3 8.5-7 10-4-1.5-7-5.5-7-10V6z"/>)");
    case AppIcon::Sparkle:
        return QLatin1String(R"(<path d="M11 3l1.8 5.2L18 10l-5.2 1.8L11 17l-1.8-5.2L4 10l5.2-1.8z)"
                             R"(M18.5 15l.8 2 2 .8-2 .7-.8 2-.7-2-2-.7 2-.8z"/>)");
    case AppIcon::Stop:
        return QLatin1String(
            R"(<circle cx="12" cy="12" r="9"/><rect x="9" y="9" width="6" height="6" rx="1" fill="C"/>)");
    case AppIcon::Storage:
        return QLatin1String(
            R"(<ellipse cx="12" cy="6" rx="7" ry="2.5"/>)"
            R"(<path d="M5 6v12c0 1.4 3.1 2.5 7 2.5s7-1.1 7-2.5V6M5 12c0 1.4 3.1 2.5 7 2.5s7-1.1 7-2.5"/>)");
    case AppIcon::Sync:
        return QLatin1String(R"(<path d="M4 12a8 8 0 0 1 13.7-5.7L20 8.5M20 4v4.5h-4.5)"
                             R"(M20 12a8 8 0 0 1-13.7 5.7L4 15.5M4 20v-4.5h4.5"/>)");
    case AppIcon::Timer:
        return QLatin1String(R"(<circle cx="12" cy="13.5" r="7.5"/><path d="M12 10v3.5l2.5 2.5M9.5 2.5h5"/>)");
    case AppIcon::TrendingUp:
        return QLatin1String(R"(<path d="M3 17l6-6 4 4 8-8M15 7h6v6"/>)");
    case AppIcon::Upload:
        return QLatin1String(R"(<path d="M12 15V3M7 8l5-5 5 5M4 15v4a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-4"/>)");
    case AppIcon::Visibility:
        return QLatin1String(
            R"(<path d="M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/>)");
    case AppIcon::VisibilityOff:
        return QLatin1String(
            R"(<path d="M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/>)"
            R"(<path d="M3.5 3.5l17 17"/>)");
    case AppIcon::Warning:
        return QLatin1String(R"(<path d="M12 3.5L2.5 20h19zM12 10v4"/>)"
                             R"(<circle cx="12" cy="17" r="1.2" fill="C" stroke="none"/>)");
    case AppIcon::Wifi:
        return QLatin1String(R"(<path d="M2 8.5a15 15 0 0 1 20 0M5 12a10 10 0 0 1 14 0M8.5 15.5a5 5 0 0 1 7 0"/>)"
                             R"(<circle cx="12" cy="19" r="1.3" fill="C" stroke="none"/>)");
    }
    return QLatin1String();
}

QByteArray svgDocument(AppIcon icon, const QColor& color)
{
    const QByteArray colorName = color.name(QColor::HexRgb).toLatin1();
    QByteArray body(shapes(icon).data(), shapes(icon).size());
    body.replace("\"C\"", "\"" + colorName + "\"");
    return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke=")" + colorName +
           R"(" stroke-opacity=")" + QByteArray::number(color.alphaF()) + R"(" fill-opacity=")" +
           QByteArray::number(color.alphaF()) +
           R"(" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)" + body + "</svg>";
}

bool mirrored(AppIcon icon)
{
    return AppIcons::pointsAlongReadingDirection(icon) && QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

QColor colorFor(const QColor& color, QIcon::Mode mode)
{
    return mode == QIcon::Disabled ? AppColors::withAlpha(color, 0.38) : color;
}

class AppIconEngine : public QIconEngine
{
public:
    AppIconEngine(AppIcon icon, const QColor& color) : m_icon(icon), m_color(color) {}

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
        const QString key = QStringLiteral("appicon:%1:%2:%3x%4@%5:%6")
                                .arg(static_cast<int>(m_icon))
                                .arg(color.name(QColor::HexArgb))
                                .arg(size.width())
                                .arg(size.height())
                                .arg(scale)
                                .arg(mirrored(m_icon));
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap))
            return pixmap;
        pixmap = QPixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        AppIcons::paint(&painter, QRectF(QPointF(0, 0), QSizeF(size)), m_icon, color);
        painter.end();
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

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
    const qreal side = qMin(target.width(), target.height());
    const QRectF square(target.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (mirrored(which)) {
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
    const qreal inset = (badge.diameter - badge.iconSize) / 2.0;
    paint(painter, QRectF(inset, inset, badge.iconSize, badge.iconSize), badge.icon, badge.iconColor);
}

QPixmap badgePixmap(const Badge& badge, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(badge.diameter, badge.diameter) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintBadge(&painter, badge);
    return pixmap;
}

bool pointsAlongReadingDirection(AppIcon which)
{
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
