#pragma once

#include "platform/screen_info.h"

// The displays as the toolkit knows them, in logical pixels.
class QtScreenInfo : public ScreenInfo
{
public:
    QList<DisplayInfo> displays() const override;
    std::optional<DisplayInfo> primaryDisplay() const override;
};
