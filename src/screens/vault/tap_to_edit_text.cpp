/*
 * Draws one line of text itself and behaves as a button: activating keys and clicks, as judged by
 * Activation, emit activated(). Only the first kShownCharacters code units are measured or
 * painted, elided to the widget's width. The accessible name is recomputed from the spoken name,
 * or the text when no spoken name is set, whenever either of them changes.
 */
#include "screens/vault/tap_to_edit_text.h"

#include "ui/controls/accessible_control.h"
#include "ui/controls/activation.h"
#include "ui/theme/focus_ring.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {

// Horizontal padding in pixels on each side of the text, used both when painting and when
// measuring.
constexpr int kTextInset = 4;

QString shownPart(const QString& text)
{
    constexpr qsizetype kShown = TapToEditText::kShownCharacters;
    if (text.size() <= kShown)
        return text;
    // The cut is moved back by one when it would fall inside a surrogate pair: with kShown at
    // 2048, a high surrogate at index 2047 would lose its low half, so 2047 units are kept
    // instead.
    return text.left(text.at(kShown - 1).isHighSurrogate() ? kShown - 1 : kShown);
}

// The text reads as a field when it has the focus: the ring takes the corners of a small field.
constexpr qreal kCornerRadius = 4;

} // namespace

TapToEditText::TapToEditText(const QFont& font, const QColor& color, QWidget* parent) : QWidget(parent), m_color(color)
{
    setFont(font);
    AccessibleControl::setRole(this, QAccessible::Button);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::setCornerRadius(this, kCornerRadius);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TapToEditText::setText(const QString& text)
{
    // Text that has not changed skips both the accessible-name update and the repaint.
    if (text == m_text)
        return;
    m_text = text;
    applyName();
    update();
}

void TapToEditText::setSpokenName(const QString& name)
{
    m_spokenName = name;
    applyName();
}

void TapToEditText::applyName()
{
    // An empty spoken name falls back to the text shown.
    setAccessibleName(m_spokenName.isEmpty() ? m_text : m_spokenName);
}

void TapToEditText::setTextColor(const QColor& color)
{
    m_color = color;
    update();
}

void TapToEditText::setItalic(bool italic)
{
    QFont changed = font();
    changed.setItalic(italic);
    // The font is replaced as a whole, so size hints and painting pick up the italic change.
    setFont(changed);
}

int TapToEditText::widthFor(const QFont& font, const QString& text)
{
    // Example: text 100 pixels wide in this font gives 108, because the 4-pixel inset is added on
    // each side.
    return QFontMetrics(font).horizontalAdvance(shownPart(text)) + 2 * kTextInset;
}

QSize TapToEditText::sizeHint() const
{
    return {widthFor(font(), m_text), fontMetrics().height() + 8};
}

QSize TapToEditText::minimumSizeHint() const
{
    // A zero minimum width lets layouts squeeze the line, which paintEvent handles by eliding.
    return {0, fontMetrics().height() + 8};
}

void TapToEditText::keyPressEvent(QKeyEvent* event)
{
    if (Activation::byKey(event)) {
        event->accept();
        emit activated();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TapToEditText::mouseReleaseEvent(QMouseEvent* event)
{
    if (Activation::byClick(this, event)) {
        event->accept();
        emit activated();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TapToEditText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The painted area leaves the same inset as widthFor counts, so a width from widthFor fits the
    // text without eliding.
    const QRect area = rect().adjusted(kTextInset, 0, -kTextInset, 0);
    painter.setPen(m_color);
    const Qt::Alignment alignment = Qt::AlignVCenter | Qt::AlignLeading;
    // visualAlignment turns "leading" into left or right according to the layout direction.
    painter.drawText(area, int(QStyle::visualAlignment(layoutDirection(), alignment)),
                     fontMetrics().elidedText(shownPart(m_text), Qt::ElideRight, area.width()));
}
