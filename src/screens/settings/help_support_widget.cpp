/*
 * Builds the body of the help and support dialog: a heading, then a row with a mail icon beside a
 * column of contact texts and a button showing the support address. show creates a fresh body with
 * the texts for its context and hands it to InfoDialog with a close button. A click on the address
 * button calls openContactPage, which opens the contact URL taken from the build settings.
 */
#include "screens/settings/help_support_widget.h"

#include "app_localizations.h"
#include "build_settings.h"
#include "core/l10n/localizations_holder.h"
#include "core/logging/log_categories.h"
#include "platform/platform.h"
#include "platform/url_launcher.h"
#include "screens/settings/info_dialog.h"
#include "ui/controls/text_label.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/widget_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

HelpSupportWidget::HelpSupportWidget(const AppLocalizations& texts, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("helpSupportView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(new TextLabel(texts.helpSupportHereToHelp(), TextRole::TitleSmall, AppColors::onSurface()));

    auto* contact = new QHBoxLayout;
    contact->setSpacing(12);
    auto* mailIcon = new QLabel;
    // The icon is 24 by 24 and pinned to the top of the row, so it sits beside the first line of
    // text.
    mailIcon->setPixmap(AppIcons::icon(AppIcon::Mail, AppColors::brand()).pixmap(24, 24));
    contact->addWidget(mailIcon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(new TextLabel(texts.helpSupportContactUs(), TextRole::BodyStrong, AppColors::onSurface()));
    column->addWidget(new TextLabel(texts.helpSupportEmailPrompt(), TextRole::Body, AppColors::onSurface()));

    // Shows the address from the build settings as written, untranslated; a click opens
    // kContactUrl, not the text shown on the button.
    auto* emailBox = new QPushButton(QString::fromUtf8(BuildSettings::kSupportEmail));
    emailBox->setObjectName(QStringLiteral("helpSupportEmailBox"));
    emailBox->setIcon(AppIcons::icon(AppIcon::Mail, AppColors::brand()));
    emailBox->setCursor(Qt::PointingHandCursor);
    WidgetStyles::setLinkBox(emailBox, AppColors::brand());
    column->addWidget(emailBox);
    column->addWidget(new TextLabel(texts.helpSupportDetailPrompt(), TextRole::Body, AppColors::onSurfaceVariant()));
    contact->addLayout(column, 1);
    layout->addLayout(contact);
    // The stretch takes up spare height, so the content stays at the top when the dialog is taller
    // than its content.
    layout->addStretch(1);

    connect(emailBox, &QPushButton::clicked, this, &HelpSupportWidget::openContactPage);
}

void HelpSupportWidget::show(QWidget* context)
{
    const AppLocalizations& texts = LocalizationsHolder::of(context);
    InfoDialog::open(context, texts.helpSupportTitle(), new HelpSupportWidget(texts), texts.commonClose(),
                     QStringLiteral("helpSupportCloseButton"));
}

void HelpSupportWidget::openContactPage()
{
    const QString address = QString::fromUtf8(BuildSettings::kContactUrl);
    bool opened = false;
    try {
        // StrictMode makes QUrl leave a malformed address invalid instead of repairing it; the
        // launcher's answer alone decides whether a warning is logged.
        opened = Platform::urlLauncher().openUrl(QUrl(address, QUrl::StrictMode));
    } catch (const std::exception&) {
        opened = false;
    }
    if (!opened)
        qCWarning(lcSettings).noquote() << QStringLiteral("Failed to open contact page: ") + address;
}
