#include "ui/controls/spinner.h"

#include "ui/controls/ui_animations.h"
#include "ui/theme/app_colors.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int kTurnMilliseconds = 1000;
constexpr int kArcDegrees = 100;

} // namespace

Spinner::Spinner(QWidget* parent, int diameter)
    : QWidget(parent), m_diameter(diameter), m_rotation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("spinner"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_rotation->setStartValue(0.0);
    m_rotation->setEndValue(360.0);
    m_rotation->setDuration(kTurnMilliseconds);
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
}

QSize Spinner::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void Spinner::showEvent(QShowEvent* event)
{
    // A minimized window is still visible to Qt: a page put in front inside it shows its spinner to
    // no one. Restoring the window shows the spinner again, and it turns from there.
    if (UiAnimations::isEnabled() && !window()->isMinimized())
        m_rotation->start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent* event)
{
    m_rotation->stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = qMax(3.0, m_diameter / 10.0);
    const qreal side = qMin(width(), height()) - stroke;
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);

    painter.setPen(QPen(AppColors::primaryContainer(), stroke));
    painter.drawEllipse(circle);
    QPen arc(AppColors::primary(), stroke);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts angles anticlockwise in sixteenths of a degree; the arc turns clockwise.
    painter.drawArc(circle, qRound((90 - m_angle) * 16), -kArcDegrees * 16);
}
