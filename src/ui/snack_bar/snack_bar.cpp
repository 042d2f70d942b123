/*
 * The entry point for snack bars. It clamps the display time and queues the message on the host of
 * the widget's window, and it maps each kind to its bubble and text colours.
 */
#include "ui/snack_bar/snack_bar.h"

#include "ui/snack_bar/snack_bar_host.h"
#include "ui/theme/app_colors.h"

void SnackBar::show(QWidget* anyWidgetInWindow, const QString& text, SnackBarKind kind, int milliseconds)
{
    if (!anyWidgetInWindow)
        return;
    // The display time is clamped, so a request for 500 ms shows for 2000 ms and a request for
    // 9000 ms shows for 5000 ms.
    SnackBarHost::forWindow(anyWidgetInWindow)
        ->enqueue(text, kind, qBound(kMinMilliseconds, milliseconds, kMaxMilliseconds));
}

QColor SnackBar::background(SnackBarKind kind)
{
    switch (kind) {
    case SnackBarKind::Success:
        return AppColors::success();
    case SnackBarKind::Warning:
        return AppColors::warning();
    case SnackBarKind::Error:
        return AppColors::error();
    case SnackBarKind::Info:
        break;
    }
    return AppColors::inverseSurface();
}

QColor SnackBar::foreground(SnackBarKind kind)
{
    // Every coloured kind uses the on-error text colour; only Info uses the inverse surface pair.
    return kind == SnackBarKind::Info ? AppColors::inverseOnSurface() : AppColors::onError();
}
