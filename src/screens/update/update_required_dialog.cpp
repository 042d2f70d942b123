/*
 * Builds the required-update card with one filled download button and no way to dismiss it,
 * filling its texts from the localizations and again on each language change. A click resolves the
 * offer's address, opens it through the platform launcher and, only when that succeeds, runs the
 * quit action; each failure is logged under the update category and leaves the dialog open.
 */
#include "screens/update/update_required_dialog.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/logging/log_categories.h"
#include "platform/platform.h"
#include "platform/url_launcher.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QPushButton>
#include <exception>

namespace {

constexpr int kMaxWidth = 420;

} // namespace

UpdateRequiredDialog::UpdateRequiredDialog(QWidget* parent, const AppUpdateOffer& offer,
                                           std::function<void()> quitAfterOpening)
    : DialogCard(parent), m_offer(offer), m_quitAfterOpening(std::move(quitAfterOpening))
{
    setObjectName(QStringLiteral("updateRequiredDialog"));
    setMaximumWidth(kMaxWidth);
    setDismissible(false);
    // A neutral action: pressing it must not close the dialog, whatever happens next.
    m_downloadButton = addAction(QString(), ActionRole::Neutral, QStringLiteral("updateDownloadButton"));
    AppTheme::setButtonVariant(m_downloadButton, ButtonVariant::Filled);
    connect(m_downloadButton, &QPushButton::clicked, this, &UpdateRequiredDialog::openDownload);
    setInitialFocus(m_downloadButton);
    // Run once here so the button has text before the dialog is shown; the message carries the
    // offered version.
    retranslate();
}

void UpdateRequiredDialog::changeEvent(QEvent* event)
{
    DialogCard::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void UpdateRequiredDialog::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    setTitle(texts.appUpdateRequiredTitle());
    setMessage(texts.appUpdateRequiredMessage(m_offer.version));
    m_downloadButton->setText(texts.appUpdateDownload());
}

void UpdateRequiredDialog::openDownload()
{
    // The service judges the raw url; a rejected one is logged as it stands and nothing opens.
    const std::optional<QUrl> url = AppUpdateService::downloadUrl(m_offer.url);
    if (!url) {
        qCDebug(lcUpdate).noquote() << QStringLiteral("Invalid update url: ") + m_offer.url;
        return;
    }
    const QString shownUrl = url->toString();
    // A launcher exception is logged with its message instead of leaving the click handler, and
    // the quit action is skipped then too.
    try {
        if (!Platform::urlLauncher().openUrl(*url)) {
            qCDebug(lcUpdate).noquote() << QStringLiteral("Failed to open update url: ") + shownUrl;
            return;
        }
        if (m_quitAfterOpening)
            m_quitAfterOpening();
    } catch (const std::exception& error) {
        qCDebug(lcUpdate).noquote()
            << QStringLiteral("Failed to open update url: %1 (%2)").arg(shownUrl, QString::fromUtf8(error.what()));
    }
}
