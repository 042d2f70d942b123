#pragma once

// Where the account cards go in a list area of a given width: the number of columns, the side
// margin, the width of the centred content and of each card.
struct TotpGridGeometry
{
    static constexpr int kSpacing = 12;
    static constexpr int kThreeColumnsMinWidth = 1100;
    static constexpr int kTwoColumnsMinWidth = 700;

    int columns = 1;
    int margin = 16;
    int contentWidth = 0;
    int cardWidth = 0;

    static TotpGridGeometry forWidth(int width);

    // The left edge of the centred content.
    int contentLeft(int width) const { return (width - contentWidth) / 2; }
};
