/*
 * Picks 1, 2 or 3 columns at the 700 and 1100 breakpoints and splits the capped content width into
 * equal cards. Example: at 1200, margin 32, content 1100, cards (1036 − 24) / 3 = 337.
 */
#include "screens/authenticator/totp_grid_geometry.h"

#include <algorithm>

TotpGridGeometry TotpGridGeometry::forWidth(int width)
{
    TotpGridGeometry geometry;
    geometry.columns = width >= kThreeColumnsMinWidth ? 3 : width >= kTwoColumnsMinWidth ? 2 : 1;
    geometry.margin = width >= kTwoColumnsMinWidth ? 32 : 16;
    const int maxContentWidth = geometry.columns == 1 ? 420 : 1100;
    geometry.contentWidth = std::min(width, maxContentWidth);
    const int inner = geometry.contentWidth - 2 * geometry.margin;
    geometry.cardWidth = std::max(0, (inner - (geometry.columns - 1) * kSpacing) / geometry.columns);
    return geometry;
}
