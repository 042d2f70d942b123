/*
 * A plain-text label drawn on a filled shape whose corner radius is half its height. Both size
 * hints are widened to be at least square.
 */
#include "ui/controls/pill_label.h"

#include "ui/theme/app_theme.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr int kSidePadding = 8;
constexpr int kEndPadding = 2;

// Never narrower than tall, so a single digit sits in a circle.
QSize atLeastRound(QSize size)
{
    // A 14x20 hint becomes 20x20, while a 40x20 hint stays as it is.
    return {std::max(size.width(), size.height()), size.height()};
}

} // namespace

PillLabel::PillLabel(const QColor& fill, const QColor& textColor, QWidget* parent) : QLabel(parent), m_fill(fill)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // 8 px on each side and 2 px above and below the text.
    setContentsMargins(kSidePadding, kEndPadding, kSidePadding, kEndPadding);
    AppTheme::setTextColor(this, textColor);
}

QSize PillLabel::sizeHint() const
{
    return atLeastRound(QLabel::sizeHint());
}

QSize PillLabel::minimumSizeHint() const
{
    return atLeastRound(QLabel::minimumSizeHint());
}

void PillLabel::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        // Uses half the current height, so the ends stay half circles whatever height the layout
        // gives.
        const qreal radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    QLabel::paintEvent(event);
}
