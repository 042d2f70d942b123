/*
 * Turns a failed copy into an error snack bar in the window of the given widget. Its text comes
 * from that widget's catalogue, with the exception's message read as UTF-8 and filled in.
 */
#include "ui/clipboard/copy_failure.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"

#include <QWidget>

namespace CopyFailure {

void tell(QWidget* anyWidgetInWindow, const std::exception& error, int milliseconds)
{
    SnackBar::show(
        anyWidgetInWindow,
        LocalizationsHolder::of(anyWidgetInWindow).vaultDecryptPasswordError(QString::fromUtf8(error.what())),
        SnackBarKind::Error, milliseconds);
}

bool copyOrTell(QWidget* anyWidgetInWindow, const std::function<void()>& copy)
{
    // Only std::exception is caught. The false answer lets a caller, such as a cut, keep its
    // selection when the copy did not happen.
    try {
        copy();
    } catch (const std::exception& error) {
        SnackBar::show(anyWidgetInWindow,
                       LocalizationsHolder::of(anyWidgetInWindow).secretCopyFailed(QString::fromUtf8(error.what())),
                       SnackBarKind::Error);
        return false;
    }
    return true;
}

} // namespace CopyFailure
