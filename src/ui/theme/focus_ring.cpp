#include "ui/theme/focus_ring.h"

#include "ui/theme/app_colors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kOutset = FocusRing::kGapWidth + FocusRing::kRingWidth;
// Fields, lists and cards have corners of this radius; buttons are pills or discs.
constexpr qreal kControlRadius = 8;

class RingFrame : public QWidget
{
public:
    RingFrame()
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void setRadius(qreal radius)
    {
        m_radius = radius;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF outer = QRectF(rect());
        const auto band = [&](qreal from, qreal width, const QColor& color) {
            QPainterPath path;
            const QRectF out = outer.adjusted(from, from, -from, -from);
            const QRectF in = out.adjusted(width, width, -width, -width);
            const qreal outRadius = m_radius + kOutset - from;
            path.addRoundedRect(out, outRadius, outRadius);
            path.addRoundedRect(in, outRadius - width, outRadius - width);
            painter.fillPath(path, color);
        };
        band(0, FocusRing::kRingWidth, AppColors::focusRing());
        band(FocusRing::kRingWidth, FocusRing::kGapWidth, AppColors::focusRingGap());
    }

private:
    qreal m_radius = kControlRadius;
};

qreal radiusOf(const QWidget* widget)
{
    if (qobject_cast<const QAbstractButton*>(widget))
        return qMin(widget->width(), widget->height()) / 2.0;
    return kControlRadius;
}

bool wantsRing(const QWidget* widget, Qt::FocusReason reason)
{
    // A popup (a menu, a combo box's list) marks its current item itself.
    return reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason && widget->parentWidget() &&
           !widget->isWindow() && widget->window()->windowType() != Qt::Popup;
}

} // namespace

FocusRing::FocusRing(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("focusRingTracker"));
}

void FocusRing::installOn(QApplication& application)
{
    if (of(application))
        return;
    application.installEventFilter(new FocusRing(&application));
}

FocusRing* FocusRing::of(const QApplication& application)
{
    return application.findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly);
}

QWidget* FocusRing::target() const
{
    return m_frame && m_frame->isVisible() ? m_target.data() : nullptr;
}

QWidget* FocusRing::frame() const
{
    return m_frame;
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            if (wantsRing(widget, static_cast<QFocusEvent*>(event)->reason()))
                follow(widget);
            else
                drop();
        }
        break;
    case QEvent::FocusOut:
        if (watched == m_target)
            drop();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        if (watched == m_target)
            place();
        break;
    default:
        break;
    }
    return false;
}

void FocusRing::follow(QWidget* widget)
{
    m_target = widget;
    // The ring lives beside the control, so it moves and clips with it (in a scrolled list, say).
    if (!m_frame)
        m_frame = new RingFrame;
    if (m_frame->parentWidget() != widget->parentWidget())
        m_frame->setParent(widget->parentWidget());
    place();
}

void FocusRing::place()
{
    if (!m_frame || !m_target)
        return;
    if (m_frame->parentWidget() != m_target->parentWidget() || !m_target->isVisible()) {
        m_frame->hide();
        return;
    }
    m_frame->setGeometry(m_target->geometry().adjusted(-kOutset, -kOutset, kOutset, kOutset));
    static_cast<RingFrame*>(m_frame.data())->setRadius(radiusOf(m_target));
    m_frame->raise();
    m_frame->show();
}

void FocusRing::drop()
{
    m_target = nullptr;
    if (m_frame)
        m_frame->hide();
}
