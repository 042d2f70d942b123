#pragma once

#include <QList>
#include <QSize>

class QColor;
class QPushButton;
class QWidget;

// The layout and button looks that the account viewer and editor sheets share.
namespace TotpSheetLayout {

inline constexpr QSize kFilledDesktopSize{220, 48};
inline constexpr QSize kOutlinedDesktopSize{180, 48};

// Windows wider than the layout breakpoint.
bool isDesktop(const QWidget* widget);
// Desktop: the buttons side by side and centred, 12 apart, wrapping in rows 8 apart. Otherwise
// one column of full-width buttons 8 apart. The order is kept.
QWidget* actions(const QList<QPushButton*>& buttons, bool desktop);
void styleFilled(QPushButton* button, bool desktop, QSize desktopSize = kFilledDesktopSize);
void styleOutlined(QPushButton* button, bool desktop, const QColor& foreground);

} // namespace TotpSheetLayout
