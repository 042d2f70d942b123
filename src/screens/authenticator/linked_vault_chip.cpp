/*
 * Shows a small tinted panel with a link icon and one line of text naming a category and a title.
 * The text is rebuilt from the stored pair whenever the language changes or a different link is
 * set.
 */
#include "screens/authenticator/linked_vault_chip.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "ui/controls/elided_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/widget_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

LinkedVaultChip::LinkedVaultChip(const QString& category, const QString& title, QWidget* parent)
    : QFrame(parent), m_category(category), m_title(title),
      m_text(new ElidedLabel(AppTheme::font(TextRole::Caption), AppColors::primary()))
{
    setObjectName(QStringLiteral("linkedVaultChip"));
    WidgetStyles::setPanel(this, WidgetStyles::kCornerSmall, AppColors::withAlpha(AppColors::primary(), 0.06),
                           AppColors::withAlpha(AppColors::primary(), 0.3));
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::icon(AppIcon::Link, AppColors::primary()).pixmap(14, 14));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(6);
    layout->addWidget(icon);
    // The stretch of 1 gives the text all the width left over after the icon.
    layout->addWidget(m_text, 1);
    retranslate();
}

void LinkedVaultChip::setLink(const QString& category, const QString& title)
{
    // When the pair is unchanged the text is not rebuilt; a difference in either value rebuilds
    // it.
    if (category == m_category && title == m_title)
        return;
    m_category = category;
    m_title = title;
    retranslate();
}

void LinkedVaultChip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void LinkedVaultChip::retranslate()
{
    // Both stored values go into a single localized sentence, so their order follows the
    // translation.
    m_text->setText(LocalizationsHolder::of(this).totpLinkedTo(m_category, m_title));
}
