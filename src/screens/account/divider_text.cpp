/*
 * Centres a caption label between two one-pixel divider lines that share the spare width equally.
 */
#include "screens/account/divider_text.h"

#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/widget_styles.h"

#include <QFrame>
#include <QHBoxLayout>

namespace {

QFrame* line()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    WidgetStyles::setDivider(line);
    return line;
}

} // namespace

DividerText::DividerText(QWidget* parent)
    : QWidget(parent), m_label(new TextLabel(TextRole::Caption, AppColors::onSurfaceVariant()))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // Equal stretch on both lines keeps the label centred, while the label keeps its natural
    // width.
    layout->addWidget(line(), 1);
    layout->addWidget(m_label);
    layout->addWidget(line(), 1);
}
