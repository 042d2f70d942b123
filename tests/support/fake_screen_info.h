#pragma once

#include "platform/screen_info.h"

// One 1920 by 1080 display with a 40-pixel panel at the top, unless a test sets others.
class FakeScreenInfo : public ScreenInfo
{
public:
    QList<DisplayInfo> displays() const override { return m_displays; }
    std::optional<DisplayInfo> primaryDisplay() const override
    {
        return m_displays.isEmpty() ? std::nullopt : std::optional<DisplayInfo>(m_displays.first());
    }

    void setDisplays(const QList<DisplayInfo>& displays) { m_displays = displays; }

private:
    QList<DisplayInfo> m_displays{{QRect(0, 0, 1920, 1080), QRect(0, 40, 1920, 1040), 1.0}};
};
