/*
 * Describes each screen Qt knows by its full geometry, the geometry available to windows, and its
 * pixel ratio.
 */
#include "platform/linux/qt_screen_info.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

DisplayInfo describe(const QScreen& screen)
{
    return {screen.geometry(), screen.availableGeometry(), screen.devicePixelRatio()};
}

} // namespace

QList<DisplayInfo> QtScreenInfo::displays() const
{
    QList<DisplayInfo> result;
    for (const QScreen* screen : QGuiApplication::screens())
        result.append(describe(*screen));
    return result;
}

std::optional<DisplayInfo> QtScreenInfo::primaryDisplay() const
{
    // Without a primary screen the answer is empty rather than a made-up display.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return describe(*screen);
    return std::nullopt;
}
