#include "screens/settings/legal_text_view.h"

#include "app_localizations.h"
#include "ui/controls/text_label.h"

#include <QVBoxLayout>

namespace {

TextLabel* wrapped(const QString& text, TextRole role, const QColor& color)
{
    auto* label = new TextLabel(text, role, color);
    label->setWordWrap(true);
    return label;
}

} // namespace

LegalTextView::LegalTextView(const AppLocalizations& texts, const QList<Paragraph>& paragraphs, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* lastUpdated = wrapped(texts.tosLastUpdated(), TextRole::Caption, AppColors::onSurfaceVariant());
    QFont italic = lastUpdated->font();
    italic.setItalic(true);
    lastUpdated->setFont(italic);
    layout->addWidget(lastUpdated);
    layout->addSpacing(8);
    layout->addWidget(wrapped(texts.appName(), TextRole::TitleSmall, AppColors::onSurface()));
    layout->addWidget(wrapped(texts.appFormerName(), TextRole::Body, AppColors::onSurfaceVariant()));
    for (const Paragraph& paragraph : paragraphs) {
        layout->addSpacing(12);
        layout->addWidget(wrapped(paragraph.first, TextRole::BodyStrong, AppColors::onSurface()));
        layout->addWidget(wrapped(paragraph.second, TextRole::Body, AppColors::onSurface()));
    }
    layout->addStretch(1);
}
