/*
 * Builds the Data-management card of settings: a tinted warning panel, a note shown only when no
 * app secret is configured, a tips button, and the import and export buttons, each of which hands
 * off to its own flow with this card as context. The warning panel and the tips dialog open with
 * the same secret-warning text. Texts are set by retranslate at the end of construction and on
 * each language change; the note's visibility is decided once, from the configuration read during
 * construction.
 */
#include "screens/settings/data_management_section.h"

#include "app_localizations.h"
#include "core/config/app_config.h"
#include "core/l10n/localizations_holder.h"
#include "screens/settings/info_dialog.h"
#include "screens/settings/vault_export_flow.h"
#include "screens/settings/vault_import_flow.h"
#include "ui/controls/text_label.h"
#include "ui/theme/widget_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a parentless outlined button with an icon in the primary colour; the constructor's layout
// adopts it. Used for both the import and the export button.
QPushButton* outlinedButton(AppIcon icon, const char* objectName)
{
    auto* button = new QPushButton;
    button->setObjectName(QString::fromLatin1(objectName));
    button->setIcon(AppIcons::icon(icon, AppColors::primary()));
    AppTheme::setButtonVariant(button, ButtonVariant::Outlined);
    return button;
}

} // namespace

DataManagementSection::DataManagementSection(QWidget* parent)
    : Card(parent), m_warning(new TextLabel(TextRole::Body, AppColors::onSurface())),
      m_appSecretMissing(new TextLabel(TextRole::Caption, AppColors::onSurfaceVariant())), m_tips(new QPushButton),
      m_import(outlinedButton(AppIcon::Upload, "settingsImportButton")),
      m_export(outlinedButton(AppIcon::Download, "settingsExportButton"))
{
    setObjectName(QStringLiteral("settingsDataManagementSection"));
    setIcon(AppIcon::Storage);

    auto* warningBox = new QFrame;
    warningBox->setObjectName(QStringLiteral("settingsExportWarning"));
    // The panel uses the small corner radius, with the warning container colour and the warning
    // colour.
    WidgetStyles::setPanel(warningBox, WidgetStyles::kCornerSmall, AppColors::warningContainer(), AppColors::warning());
    auto* warningLayout = new QHBoxLayout(warningBox);
    warningLayout->setContentsMargins(12, 12, 12, 12);
    warningLayout->setSpacing(12);
    auto* warningIcon = new QLabel;
    // The icon is drawn at 20 by 20 pixels and pinned to the top, so it stays beside the first
    // line when the warning wraps over several lines.
    warningIcon->setPixmap(AppIcons::icon(AppIcon::Warning, AppColors::warning()).pixmap(20, 20));
    warningLayout->addWidget(warningIcon, 0, Qt::AlignTop);
    // Stretch 1 gives the text all the width the icon leaves.
    warningLayout->addWidget(m_warning, 1);
    contentLayout()->addWidget(warningBox);

    // Without an app secret an export opens on this installation only; say so once, here.
    m_appSecretMissing->setObjectName(QStringLiteral("settingsAppSecretMissingNote"));
    contentLayout()->addWidget(m_appSecretMissing);
    // Read only here, so a secret configured later does not hide the note until a new card is
    // built.
    m_appSecretMissing->setVisible(AppConfig::appSecret().isEmpty());

    m_tips->setObjectName(QStringLiteral("settingsExportImportTipsButton"));
    m_tips->setIcon(AppIcons::icon(AppIcon::Info, AppColors::primary()));
    AppTheme::setButtonVariant(m_tips, ButtonVariant::Text);
    // AlignTrailing keeps the tips button at its natural width at the end edge: right in
    // left-to-right layouts, left in right-to-left ones.
    contentLayout()->addWidget(m_tips, 0, Qt::AlignTrailing);
    contentLayout()->addWidget(m_import);
    contentLayout()->addWidget(m_export);

    connect(m_tips, &QPushButton::clicked, this, &DataManagementSection::showTips);
    connect(m_import, &QPushButton::clicked, this, [this] { VaultImportFlow::start(this); });
    connect(m_export, &QPushButton::clicked, this, [this] { VaultExportFlow::start(this); });
    retranslate();
}

void DataManagementSection::setDesktop(bool desktop)
{
    // With no alignment flags the box layout gives each button the full width; AlignLeading sizes
    // it to its hint and places it at the reading start.
    const Qt::Alignment alignment = desktop ? Qt::AlignLeading : Qt::Alignment();
    contentLayout()->setAlignment(m_import, alignment);
    contentLayout()->setAlignment(m_export, alignment);
}

// Builds a fresh body on each click and passes it to InfoDialog::open, which places it in a scroll
// area, focuses the OK button and lets a click on the scrim dismiss the dialog.
void DataManagementSection::showTips()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(
        new TextLabel(texts.settingsExportImportSecretWarning(), TextRole::BodyStrong, AppColors::onSurface()));
    // The five tip lines follow the bold warning in fixed order. Each is its own label, so
    // InfoDialog collects each one as a separate line of the dialog's accessible description.
    for (const QString& line : {texts.settingsExportImportTipsLine1(), texts.settingsExportImportTipsLine2(),
                                texts.settingsExportImportTipsLine3(), texts.settingsExportImportTipsLine4(),
                                texts.settingsExportImportTipsLine5()})
        layout->addWidget(new TextLabel(line, TextRole::Body, AppColors::onSurfaceVariant()));
    InfoDialog::open(this, texts.settingsExportImportTipsTitle(), body, texts.commonOK(),
                     QStringLiteral("settingsTipsOkButton"));
}

void DataManagementSection::changeEvent(QEvent* event)
{
    // Only a language change re-reads the texts; every event still goes on to Card.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Card::changeEvent(event);
}

void DataManagementSection::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    setTitle(texts.settingsDataManagementTitle());
    setSubtitle(texts.settingsDataManagementSubtitle());
    m_warning->setText(texts.settingsExportImportSecretWarning());
    m_appSecretMissing->setText(texts.settingsAppSecretNotConfigured());
    m_tips->setText(texts.settingsExportImportTipsButton());
    m_import->setText(texts.settingsImportPasswords());
    m_export->setText(texts.settingsExportVault());
}
