/*
 * Sets up a wrapping plain-text label styled by role and colour. alignToLayout() sets a flag that
 * changeEvent() checks, so the alignment is worked out again whenever the layout direction
 * changes.
 */
#include "ui/controls/text_label.h"

#include <QEvent>

TextLabel::TextLabel(TextRole role, const QColor& color, QWidget* parent) : TextLabel(QString(), role, color, parent) {}

TextLabel::TextLabel(const QString& text, TextRole role, const QColor& color, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
    AppTheme::setTextRole(this, role);
    AppTheme::setTextColor(this, color);
}

void TextLabel::alignToLayout()
{
    m_alignedToLayout = true;
    applyLayoutAlignment();
}

void TextLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange && m_alignedToLayout)
        applyLayoutAlignment();
    QLabel::changeEvent(event);
}

void TextLabel::applyLayoutAlignment()
{
    // A leading alignment would be resolved against the text's own direction: name the side.
    const Qt::Alignment side = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    // AlignAbsolute makes Left and Right literal sides; the vertical bits already set are kept, so
    // an AlignVCenter survives.
    setAlignment(Qt::AlignAbsolute | side | (alignment() & Qt::AlignVertical_Mask));
}
