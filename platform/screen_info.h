/*
 * Describes the displays: each display's full and visible rectangles and its scale factor, which
 * defaults to 1.0.
 */
#pragma once

#include <QList>
#include <QRect>
#include <optional>

struct DisplayInfo
{
    QRect frame;
    QRect visibleFrame;
    double scaleFactor = 1.0;
};

class ScreenInfo
{
public:
    virtual ~ScreenInfo() = default;

    virtual QList<DisplayInfo> displays() const = 0;
    virtual std::optional<DisplayInfo> primaryDisplay() const = 0;
};
