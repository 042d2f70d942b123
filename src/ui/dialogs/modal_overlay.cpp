/*
 * Covers a host widget with a painted scrim and holds one panel, either centred or
 * bottom-anchored. open() stores the previous focus, covers and raises the overlay, focuses a
 * widget and animates m_progress towards 1. dismiss() gives the focus back and animates towards 0;
 * when that animation finishes, the overlay deletes itself and its panel. The animation's progress
 * drives the panel's opacity and position and the scrim's alpha. Event handlers keep Tab inside
 * the overlay and stop keys and mouse presses from reaching the page.
 */
#include "ui/dialogs/modal_overlay.h"

#include "ui/controls/ui_animations.h"
#include "ui/layout/breakpoint.h"
#include "ui/theme/app_colors.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>

namespace {

// Dynamic property that marks a widget as a host; hostFor() stops at the first widget that carries
// it.
constexpr char kHostProperty[] = "quillboxOverlayHost";
constexpr int kDialogMargin = 24;
// At progress 0 a centred panel sits 16 px below its resting place and rises as it opens.
constexpr int kDialogRise = 16;
constexpr int kSheetMaxWidth = 640;
constexpr int kSheetMinTopGap = 48;
// These durations cover a full 0-to-1 run; animateTo() scales them by the distance left.
constexpr int kOpenMilliseconds = 200;
constexpr int kCloseMilliseconds = 150;

} // namespace

void ModalOverlay::markAsHost(QWidget* widget)
{
    widget->setProperty(kHostProperty, true);
}

// Walks up from the widget and returns the first marked host, or else the first window. It returns
// null only for a null widget.
QWidget* ModalOverlay::hostFor(QWidget* widget)
{
    for (QWidget* candidate = widget; candidate; candidate = candidate->parentWidget()) {
        if (candidate->property(kHostProperty).toBool())
            return candidate;
        if (candidate->isWindow())
            return candidate;
    }
    return nullptr;
}

QWidget* ModalOverlay::firstFocusableIn(QWidget* root)
{
    if (!root)
        return nullptr;
    // A widget with a focus proxy is skipped, because the focus it gets is passed on elsewhere.
    if (root->isEnabled() && (root->focusPolicy() & Qt::TabFocus) && !root->focusProxy())
        return root;
    // Walks the whole focus chain from root back to root; isFocusableIn() drops widgets that lie
    // outside root.
    for (QWidget* widget = root->nextInFocusChain(); widget != root; widget = widget->nextInFocusChain()) {
        if (isFocusableIn(root, widget))
            return widget;
    }
    return nullptr;
}

bool ModalOverlay::isFocusableIn(const QWidget* root, QWidget* widget)
{
    // Visibility is checked relative to root, so the content of an overlay that is not shown yet
    // still counts; DialogCard::open() relies on this before the overlay is shown.
    return root->isAncestorOf(widget) && widget->isVisibleTo(root) && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// The overlay is a child of the host. When the opener is not the host, its destruction deletes the
// overlay at once, with no animation and no signals.
ModalOverlay::ModalOverlay(QWidget* opener, Placement placement)
    : QWidget(hostFor(opener)), m_placement(placement), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("modalOverlay"));
    // Mouse events the overlay does not handle stop here instead of passing to the page.
    setAttribute(Qt::WA_NoMousePropagation);
    // The backdrop is no control of its own: a click on it leaves the focus in the panel, and
    // assistive technology offers only what the panel holds.
    setFocusPolicy(Qt::NoFocus);
    hide();
    // The host is watched so the overlay follows its size and stays above children added to it
    // later.
    parentWidget()->installEventFilter(this);
    if (opener != parentWidget())
        connect(opener, &QObject::destroyed, this, [this] { delete this; });

    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Each animation step moves the panel and repaints the scrim. The opacity effect is off at
        // 1.0, so an opened panel paints without it.
        m_progress = value.toReal();
        if (m_panelOpacity) {
            m_panelOpacity->setOpacity(m_progress);
            m_panelOpacity->setEnabled(m_progress < 1.0);
        }
        layoutPanel();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // The end of the opening animation leaves everything as it is; only the end of the closing
        // animation hides the overlay and deletes it.
        if (!m_closing)
            return;
        hide();
        deleteLater();
    });
}

void ModalOverlay::setPanel(QWidget* panel)
{
    m_panel = panel;
    // The panel's layout requests are watched so a change in its size hint moves it again.
    m_panel->setParent(this);
    m_panel->installEventFilter(this);
    // Only centred panels fade in; bottom sheets slide instead.
    if (m_placement == Placement::Center) {
        m_panelOpacity = new QGraphicsOpacityEffect(m_panel);
        m_panelOpacity->setOpacity(m_progress);
        m_panel->setGraphicsEffect(m_panelOpacity);
    }
    m_panel->show();
}

void ModalOverlay::setInitialFocus(QWidget* widget)
{
    m_initialFocus = widget;
}

void ModalOverlay::open()
{
    // The focus is recorded before the overlay takes it, so dismiss() can give it back.
    m_previousFocus = window()->focusWidget();
    setGeometry(parentWidget()->rect());
    raise();
    show();
    layoutPanel();

    QWidget* target = m_initialFocus;
    if (!target)
        target = firstFocusableIn(this);
    (target ? target : this)->setFocus(Qt::OtherFocusReason);
    animateTo(1.0);
}

void ModalOverlay::dismiss()
{
    // Calling dismiss() again while closing does nothing.
    if (m_closing)
        return;
    m_closing = true;
    QWidget* previous = m_previousFocus;
    // The old focus comes back only if that widget still exists, lies outside the overlay, and is
    // visible and enabled. Otherwise, when the focus is inside the overlay, it moves to the host.
    if (previous && !isAncestorOf(previous) && previous->isVisible() && previous->isEnabled())
        previous->setFocus(Qt::OtherFocusReason);
    else if (isAncestorOf(window()->focusWidget()) || hasFocus())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    animateTo(0.0);
}

void ModalOverlay::animateTo(qreal progress)
{
    m_animation->stop();
    // The direction and time come from the current progress. For example, a dismiss at progress
    // 0.5 animates from 0.5 to 0 in qRound(150 × 0.5) = 75 ms with an in-cubic curve.
    const bool opening = progress > m_progress;
    const qreal distance = qAbs(progress - m_progress);
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(progress);
    m_animation->setDuration(qRound((opening ? kOpenMilliseconds : kCloseMilliseconds) * distance));
    m_animation->setEasingCurve(opening ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    UiAnimations::start(m_animation);
}

bool ModalOverlay::event(QEvent* event)
{
    switch (event->type()) {
    // The page under the overlay must not see what the overlay's content leaves unhandled.
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
        event->accept();
        return true;
    // A change in the overlay's own size places the panel again.
    case QEvent::Resize:
        layoutPanel();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            // This resize of the overlay in turn triggers its own Resize event, which lays out the
            // panel.
            setGeometry(parentWidget()->rect());
        } else if (event->type() == QEvent::ChildAdded) {
            // A widget the page adds later would otherwise be stacked over its open overlays.
            const auto* child = static_cast<QChildEvent*>(event)->child();
            // Restacking waits for the next turn of the event loop. Overlays are excluded because
            // each one raises itself in open().
            if (child->isWidgetType() && !qobject_cast<const ModalOverlay*>(child))
                QTimer::singleShot(0, this, &ModalOverlay::restackOverlays);
        }
    } else if (watched == m_panel && event->type() == QEvent::LayoutRequest) {
        // Deferred to the next turn of the event loop, after the panel's layout has handled the
        // request.
        QTimer::singleShot(0, this, &ModalOverlay::layoutPanel);
    }
    return QWidget::eventFilter(watched, event);
}

// Tab cycles only through the overlay's focusable widgets and wraps at the ends. With three
// candidates, Tab from index 2 gives (2 + 1) % 3 = 0, and Shift+Tab from index 0 gives (0 + 2) % 3
// = 2. While closing, Qt's default handling applies.
bool ModalOverlay::focusNextPrevChild(bool next)
{
    if (m_closing)
        return QWidget::focusNextPrevChild(next);
    const QList<QWidget*> candidates = focusableWidgets();
    if (candidates.isEmpty()) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    const qsizetype count = candidates.size();
    const qsizetype current = candidates.indexOf(window()->focusWidget());
    qsizetype target = 0;
    // If the focus is outside the list, Tab goes to the first candidate and Shift+Tab to the last.
    if (current < 0)
        target = next ? 0 : count - 1;
    else
        target = (current + (next ? 1 : count - 1)) % count;
    candidates.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QList<QWidget*> ModalOverlay::focusableWidgets() const
{
    QList<QWidget*> result;
    QWidget* widget = const_cast<ModalOverlay*>(this);
    while ((widget = widget->nextInFocusChain()) != this) {
        if (isFocusableIn(this, widget))
            result.append(widget);
    }
    return result;
}

void ModalOverlay::keyPressEvent(QKeyEvent* event)
{
    // Every key press is accepted, so none reaches the page. While closing, keys do nothing else.
    event->accept();
    if (m_closing)
        return;
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_escapeDismisses)
            emit dismissRequested();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit acceptRequested();
        break;
    default:
        break;
    }
}

void ModalOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Without a panel, every point counts as scrim. The panel's geometry is in the overlay's
    // coordinates, like the click position.
    const bool onScrim = !m_panel || !m_panel->geometry().contains(event->position().toPoint());
    // The keep-open callback is asked last, only for a click that would otherwise dismiss.
    if (onScrim && m_scrimDismisses && !m_closing && !(m_keptOnScrimClick && m_keptOnScrimClick()))
        emit dismissRequested();
}

void ModalOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The progress is used as the scrim colour's alpha, so the scrim fades with the animation.
    painter.fillRect(rect(), AppColors::withAlpha(AppColors::scrim(), m_progress));
}

void ModalOverlay::layoutPanel()
{
    if (!m_panel)
        return;
    const QSize area = size();
    const auto preferredHeight = [this](int width) {
        return m_panel->hasHeightForWidth() ? m_panel->heightForWidth(width) : m_panel->sizeHint().height();
    };
    QRect geometry;
    if (m_placement == Placement::Center) {
        // A centred panel is as wide as its maximum allows within 24 px margins. For a 1000 × 800
        // area and a 560 maximum, it is 560 wide, at most 752 high, at x = 220, and 8 px low at
        // progress 0.5.
        const int width = qMax(0, qMin(m_panel->maximumWidth(), area.width() - 2 * kDialogMargin));
        const int height = qMax(0, qMin(preferredHeight(width), area.height() - 2 * kDialogMargin));
        const int rise = qRound(kDialogRise * (1.0 - m_progress));
        geometry = QRect((area.width() - width) / 2, (area.height() - height) / 2 + rise, width, height);
    } else {
        // A sheet is at most 640 wide in a wide window and full width otherwise. It keeps a top
        // gap of max(48, height/10), which is 80 for an 800 px area. It slides up from below the
        // bottom edge as the progress grows.
        const int widest = Breakpoint::isWide(this) ? kSheetMaxWidth : area.width();
        const int width = std::min({m_panel->maximumWidth(), widest, area.width()});
        const int topGap = qMax(kSheetMinTopGap, area.height() / 10);
        const int height = qMax(0, qMin(preferredHeight(width), area.height() - topGap));
        geometry = QRect((area.width() - width) / 2, area.height() - qRound(height * m_progress), width, height);
    }
    m_panel->setGeometry(geometry);
}

void ModalOverlay::restackOverlays()
{
    if (!parentWidget())
        return;
    // Raising the overlays in their current child order puts them above the page while keeping
    // their order among themselves.
    for (auto* overlay : parentWidget()->findChildren<ModalOverlay*>(Qt::FindDirectChildrenOnly))
        overlay->raise();
}
