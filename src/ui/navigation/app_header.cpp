/*
 * Stacks 40 px of space, the brand mark, 20 px, the title, 8 px and the tagline, all centred
 * horizontally, with no outer margins or spacing. Both texts come from the localizations in
 * retranslate(). That runs at construction and again on each language change, so the header
 * follows a switch of language without being rebuilt.
 */
#include "ui/navigation/app_header.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "ui/controls/brand_mark.h"
#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QVBoxLayout>

AppHeader::AppHeader(QWidget* parent)
    : QWidget(parent), m_title(new TextLabel(TextRole::Headline, AppColors::onSurface())),
      m_tagline(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant()))
{
    setObjectName(QStringLiteral("appHeader"));
    // A block of its own height at the top of a page, never stretched over the page.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(40);
    layout->addWidget(new BrandMark(80, 50, AppIcon::Shield), 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    m_title->setObjectName(QStringLiteral("appHeaderTitle"));
    // The title uses a 32-point bold font and the tagline a 14-point regular font; both replace
    // the font that the TextLabel role sets.
    m_title->setFont(AppTheme::font(32, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    layout->addSpacing(8);
    m_tagline->setObjectName(QStringLiteral("appHeaderTagline"));
    m_tagline->setFont(AppTheme::font(14, QFont::Normal));
    m_tagline->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_tagline);
    retranslate();
}

void AppHeader::retranslate()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    m_title->setText(messages.appName());
    m_tagline->setText(messages.appTagline());
}

void AppHeader::changeEvent(QEvent* event)
{
    // The texts are read again before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
