#include "ui/theme/focus_ring.h"

#include "ui/theme/app_colors.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QtMath>
#include <algorithm>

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
        shapeToBands();
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override { shapeToBands(); }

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
    // The ring covers the control's rectangle, but draws only around its edge and in the corners
    // its rounding leaves: without this shape, whatever repaints inside the control would repaint
    // the ring as well, and the control would repaint every widget under it, as a widget does under
    // one that may let it show through. A focused field's blinking cursor would cost that twice a
    // second.
    void shapeToBands()
    {
        const int corner = qCeil(m_radius);
        const QRect inside = rect().adjusted(kOutset, kOutset, -kOutset, -kOutset);
        setMask(QRegion(rect()) - inside.adjusted(corner, 0, -corner, 0) - inside.adjusted(0, corner, 0, -corner));
    }

    qreal m_radius = kControlRadius;
};

constexpr char kCornerRadiusProperty[] = "quillboxFocusRingRadius";

qreal radiusOf(const QWidget* widget)
{
    const QVariant corner = widget->property(kCornerRadiusProperty);
    if (corner.isValid())
        return corner.toReal();
    if (qobject_cast<const QAbstractButton*>(widget))
        return qMin(widget->width(), widget->height()) / 2.0;
    return kControlRadius;
}

bool isViewport(const QWidget* widget)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget;
}

QRect ringAround(const QWidget* target, const QWidget* host)
{
    return QRect(target->mapTo(host, QPoint(0, 0)), target->size()).adjusted(-kOutset, -kOutset, kOutset, kOutset);
}

// The nearest ancestor with room for the whole ring: a control flush with the edges of its parent
// (a field in its labelled column, a button at the edge of a header) would otherwise show only the
// sides that fall inside the parent. A scrolled region's viewport is as far as it goes, so the
// ring is cut where the scrolled control itself is.
QWidget* hostFor(const QWidget* target)
{
    QWidget* host = target->parentWidget();
    while (!host->isWindow() && !isViewport(host) && !host->rect().contains(ringAround(target, host)))
        host = host->parentWidget();
    return host;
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

void FocusRing::setCornerRadius(QWidget* control, qreal radius)
{
    control->setProperty(kCornerRadiusProperty, radius);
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
        if (std::any_of(m_chain.cbegin(), m_chain.cend(),
                        [watched](const QPointer<QWidget>& link) { return link.data() == watched; }))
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
    if (!m_frame)
        m_frame = new RingFrame;
    place();
}

void FocusRing::place()
{
    if (!m_frame || !m_target)
        return;
    if (!m_target->parentWidget() || !m_target->isVisible()) {
        m_frame->hide();
        return;
    }
    // The ring lives in the control's parent or the ancestor that has room for it, so it moves and
    // clips with the control (in a scrolled list, say); it is placed again whenever anything
    // between the two moves. At the window's or a viewport's edge it is drawn just inside.
    QWidget* host = hostFor(m_target);
    m_chain.clear();
    for (QWidget* link = m_target; link != host; link = link->parentWidget())
        m_chain.append(link);
    m_chain.append(host);
    const QRect area = ringAround(m_target, host) & host->rect();
    if (area.isEmpty()) {
        m_frame->hide();
        return;
    }
    if (m_frame->parentWidget() != host)
        m_frame->setParent(host);
    m_frame->setGeometry(area);
    static_cast<RingFrame*>(m_frame.data())->setRadius(radiusOf(m_target));
    m_frame->raise();
    m_frame->show();
}

void FocusRing::drop()
{
    m_target = nullptr;
    m_chain.clear();
    if (m_frame)
        m_frame->hide();
}
