/*
 * Turns a vault notice into localized text and shows it as a snack bar over the given widget.
 * noticeText matches the notice's message key against a fixed set of keys and asks the widget's
 * localizations for the matching text, passing the notice's argument to the texts that take one.
 * kindOf picks the snack bar's kind from the notice's tone, and show() picks its duration, so the
 * two helpers are used together by the one entry point.
 */
#include "screens/vault/vault_notice_text.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "ui/snack_bar/snack_bar.h"

#include <QWidget>

namespace {

constexpr int kNoticeMilliseconds = 2000;
constexpr int kWarningMilliseconds = 5000;

QString noticeText(const VaultNotice& notice, const AppLocalizations& texts)
{
    const QString& key = notice.messageKey;
    const QString& argument = notice.argument;
    if (key == VaultNotice::kNotSavedKey)
        return texts.vaultUnreadableNotSaved();
    if (key == VaultNotice::kSaveFailedKey)
        return texts.vaultSaveFailed();
    if (key == u"vaultCategoryExists")
        return texts.vaultCategoryExists(argument);
    if (key == u"vaultDuplicateEntry")
        return texts.vaultDuplicateEntry();
    if (key == u"vaultMoveEntrySnackbar")
        return texts.vaultMoveEntrySnackbar(argument);
    if (key == u"vaultTitleMaxLength")
        return texts.vaultTitleMaxLength();
    if (key == u"vaultPasswordMaxLength")
        return texts.vaultPasswordMaxLength();
    if (key == u"vaultDescriptionMaxLength")
        return texts.vaultDescriptionMaxLength();
    if (key == u"vaultDecryptPasswordError")
        return texts.vaultDecryptPasswordError(argument);
    if (key == u"totpEmptyTitle")
        return texts.totpEmptyTitle();
    if (key == u"totpCodeCopied")
        return texts.totpCodeCopied();
    if (key == u"genericError")
        return texts.genericError(argument);
    // A key not listed here yields an empty text, which show() takes as nothing to say, so no
    // snack bar appears.
    return QString();
}

SnackBarKind kindOf(VaultNotice::Tone tone)
{
    switch (tone) {
    case VaultNotice::Tone::Error:
        return SnackBarKind::Error;
    case VaultNotice::Tone::Warning:
        return SnackBarKind::Warning;
    // Plain, like any tone value outside the three cases, leaves the switch and ends as Info.
    case VaultNotice::Tone::Plain:
        break;
    }
    return SnackBarKind::Info;
}

} // namespace

namespace VaultNoticeText {

void show(QWidget* widget, const VaultNotice& notice)
{
    const QString text = noticeText(notice, LocalizationsHolder::of(widget));
    if (text.isEmpty())
        return;
    // A warning stays for 5000 ms; errors and plain notices stay for 2000 ms.
    SnackBar::show(widget, text, kindOf(notice.tone),
                   notice.tone == VaultNotice::Tone::Warning ? kWarningMilliseconds : kNoticeMilliseconds);
}

} // namespace VaultNoticeText
