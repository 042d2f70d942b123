#include "ui/controls/text_label.h"

TextLabel::TextLabel(TextRole role, const QColor& color, QWidget* parent) : TextLabel(QString(), role, color, parent) {}

TextLabel::TextLabel(const QString& text, TextRole role, const QColor& color, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
    AppTheme::setTextRole(this, role);
    AppTheme::setTextColor(this, color);
}
