/*
 * Lays legal text out top to bottom: an italic caption giving the last-updated line, the app's
 * name and former name, then a bold heading and a body for each paragraph, with 12 px between
 * paragraphs. The final stretch keeps everything at the top when the view is taller than its text.
 */
#include "screens/settings/legal_text_view.h"

#include "app_localizations.h"
#include "ui/controls/text_label.h"

#include <QVBoxLayout>

LegalTextView::LegalTextView(const AppLocalizations& texts, const QList<Paragraph>& paragraphs, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* lastUpdated = new TextLabel(texts.tosLastUpdated(), TextRole::Caption, AppColors::onSurfaceVariant());
    // The label's font is copied, made italic and set back, so the Caption role's size and family
    // are kept.
    QFont italic = lastUpdated->font();
    italic.setItalic(true);
    lastUpdated->setFont(italic);
    layout->addWidget(lastUpdated);
    layout->addSpacing(8);
    layout->addWidget(new TextLabel(texts.appName(), TextRole::TitleSmall, AppColors::onSurface()));
    layout->addWidget(new TextLabel(texts.appFormerName(), TextRole::Body, AppColors::onSurfaceVariant()));
    for (const Paragraph& paragraph : paragraphs) {
        layout->addSpacing(12);
        layout->addWidget(new TextLabel(paragraph.first, TextRole::BodyStrong, AppColors::onSurface()));
        layout->addWidget(new TextLabel(paragraph.second, TextRole::Body, AppColors::onSurface()));
    }
    layout->addStretch(1);
}
