/*
 * Puts a code or secret on the clipboard and confirms it in a snack bar only when the copy did not
 * throw.
 */
#include "screens/authenticator/totp_copy.h"

#include "core/clipboard/clipboard_service.h"
#include "ui/snack_bar/snack_bar.h"

void copyTotpText(QWidget* context, const QString& text, const QString& copiedMessage)
{
    try {
        ClipboardService::copyPassword(text);
    } catch (const std::exception&) {
        // A failed copy returns silently, so no message claims the text was copied.
        return;
    }
    SnackBar::show(context, copiedMessage);
}
