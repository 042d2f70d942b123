/*
 * Draws and animates an on/off switch. m_position runs from 0 (off) to 1 (on), and paintEvent()
 * derives every colour and the thumb's size and place from it. A click goes through
 * nextCheckState() to animateThumb(), which slides m_position from wherever it stands; a state set
 * from code snaps it through checkStateSet(). Hover and press only flag a repaint, and
 * paintEvent() reads them for the halo and the pressed thumb.
 */
#include "ui/controls/toggle_switch.h"

#include "ui/controls/ui_animations.h"
#include "ui/theme/app_colors.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int kTrackWidth = 52;
constexpr int kTrackHeight = 32;
// Room around the track for the thumb's hover halo.
constexpr int kMargin = 4;
constexpr qreal kThumbOff = 16;
constexpr qreal kThumbOn = 24;
constexpr int kSlideMilliseconds = 150;

// Blends each RGBA channel linearly: amount 0 gives from, 1 gives to, and 0.5 the midpoint, so red
// 0.2 and 0.6 give 0.4.
QColor mix(const QColor& from, const QColor& to, qreal amount)
{
    const auto channel = [amount](float a, float b) { return a + (b - a) * static_cast<float>(amount); };
    QColor result;
    result.setRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                   channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
    return result;
}

} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("toggleSwitch"));
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toReal();
        update();
    });
}

QSize ToggleSwitch::sizeHint() const
{
    // The track plus kMargin on each side: 60 by 40.
    return {kTrackWidth + 2 * kMargin, kTrackHeight + 2 * kMargin};
}

bool ToggleSwitch::hitButton(const QPoint& position) const
{
    // Any point in the widget, margins included, counts as a hit, not only the track.
    return rect().contains(position);
}

void ToggleSwitch::checkStateSet()
{
    // Set from code: follow without sliding, as the switch may not even be on screen yet.
    m_animation->stop();
    m_position = isChecked() ? 1.0 : 0.0;
    update();
}

void ToggleSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    animateThumb();
}

void ToggleSwitch::animateThumb()
{
    m_animation->stop();
    // Starting from the current position lets a second click mid-slide turn the thumb back
    // smoothly instead of jumping to an end.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(isChecked() ? 1.0 : 0.0);
    m_animation->setDuration(kSlideMilliseconds);
    UiAnimations::start(m_animation);
}

void ToggleSwitch::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToggleSwitch::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    using namespace AppColors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF track((width() - kTrackWidth) / 2.0, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const qreal radius = kTrackHeight / 2.0;
    const bool enabled = isEnabled();
    const qreal on = m_position;

    QColor trackFill = mix(surfaceVariant(), primary(), on);
    QColor trackBorder = mix(outline(), primary(), on);
    QColor thumbFill = mix(outline(), onPrimary(), on);
    if (!enabled) {
        // While disabled, colours no longer blend: whether on is past halfway picks the faded on
        // or off style.
        trackFill = withAlpha(onSurface(), on > 0.5 ? 0.12 : 0.06);
        trackBorder = withAlpha(onSurface(), on > 0.5 ? 0.0 : 0.12);
        thumbFill = on > 0.5 ? surface() : withAlpha(onSurface(), 0.38);
    }
    painter.setPen(QPen(trackBorder, 2));
    painter.setBrush(trackFill);
    painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);

    // The thumb's diameter grows from 16 off to 24 on, 20 halfway; while pressed it is 28 whatever
    // the state.
    qreal thumb = kThumbOff + (kThumbOn - kThumbOff) * on;
    if (isDown())
        thumb = 28;
    // The centre travels 20 pixels, starting one radius (16) in from the left edge; right-to-left
    // flips the direction, so on sits at the left. For on = 1 left-to-right the centre is at
    // track.left() + 36.
    const qreal travel = kTrackWidth - kTrackHeight;
    const qreal along = layoutDirection() == Qt::RightToLeft ? 1.0 - on : on;
    const QPointF centre(track.left() + radius + travel * along, track.center().y());

    if (enabled && (m_hovered || isDown())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(on > 0.5 ? primary() : onSurface(), 0.08));
        // A halo of radius 20 reaches 4 pixels past the 32-high track, which exactly fills
        // kMargin.
        painter.drawEllipse(centre, 20, 20);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumbFill);
    painter.drawEllipse(centre, thumb / 2, thumb / 2);
}
