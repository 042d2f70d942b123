/*
 * Runs the snack bar queue of one window. enqueue() adds a message and shows it at once if nothing
 * is on screen. showNext() creates the view and starts both the display timer and the enter
 * animation. The timer or a click calls dismissCurrent(), which plays the animation in reverse.
 * When that leave animation ends, finishCurrent() deletes the view and moves on to the next
 * message. A single progress value from 0 to 1 drives both the opacity and the slide, and an event
 * filter on the window keeps the view placed and on top.
 */
#include "ui/snack_bar/snack_bar_host.h"

#include "ui/controls/ui_animations.h"
#include "ui/snack_bar/snack_bar_view.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

namespace {

constexpr auto kHostName = "snackBarHost";
constexpr int kBottomMargin = 16;
constexpr int kSideMargin = 16;
constexpr int kSnackMinWidth = 288;
constexpr int kSnackMaxWidth = 600;
constexpr int kSlide = 16;
constexpr int kEnterMilliseconds = 200;
constexpr int kLeaveMilliseconds = 150;

} // namespace

SnackBarHost* SnackBarHost::forWindow(QWidget* anyWidgetInWindow)
{
    QWidget* window = anyWidgetInWindow->window();
    const QString name = QLatin1String(kHostName);
    // Only direct children are searched, so the host made for this window is found again and each
    // window keeps a single queue.
    if (auto* host = window->findChild<SnackBarHost*>(name, Qt::FindDirectChildrenOnly))
        return host;
    return new SnackBarHost(window);
}

SnackBarHost::SnackBarHost(QWidget* window)
    : QObject(window), m_window(window), m_timer(new QTimer(this)), m_animation(new QVariantAnimation(this))
{
    setObjectName(QLatin1String(kHostName));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SnackBarHost::dismissCurrent);
    // Every animation step places the view again, so the slide and the fade both follow the
    // progress value.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        place();
    });
    // finished also fires when the enter animation ends; only the end of the leave animation
    // removes the message.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_leaving)
            finishCurrent();
    });
    m_window->installEventFilter(this);
}

void SnackBarHost::enqueue(const QString& text, SnackBarKind kind, int milliseconds)
{
    m_queue.push_back({text, kind, milliseconds});
    if (!m_current)
        showNext();
}

QString SnackBarHost::currentText() const
{
    return m_current ? m_current->text : QString();
}

int SnackBarHost::currentMilliseconds() const
{
    return m_current ? m_current->milliseconds : 0;
}

void SnackBarHost::showNext()
{
    if (m_queue.empty())
        return;
    m_current = m_queue.front();
    m_queue.pop_front();
    m_leaving = false;
    m_progress = 0;

    m_view = new SnackBarView(m_current->text, m_current->kind, m_window);
    connect(m_view, &SnackBarView::clicked, this, &SnackBarHost::dismissCurrent);
    m_view->setGraphicsEffect(new QGraphicsOpacityEffect(m_view));
    place();
    m_view->raise();
    m_view->show();

    // The display timer starts together with the entrance, so the 200 ms entrance counts toward
    // the display time.
    m_timer->start(m_current->milliseconds);
    m_animation->stop();
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kEnterMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    UiAnimations::start(m_animation);
}

void SnackBarHost::dismissCurrent()
{
    // Ignores a second dismissal, such as a click during the leave animation or a click arriving
    // together with the timeout.
    if (!m_current || m_leaving)
        return;
    m_timer->stop();
    m_leaving = true;
    m_animation->stop();
    // Leaving starts from the current progress. A message dismissed during its entrance fades out
    // from where it is instead of first jumping to full view.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(0.0);
    m_animation->setDuration(kLeaveMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    UiAnimations::start(m_animation);
}

void SnackBarHost::finishCurrent()
{
    delete m_view;
    m_current.reset();
    m_leaving = false;
    showNext();
}

void SnackBarHost::place()
{
    if (!m_view)
        return;
    const int available = m_window->width() - 2 * kSideMargin;
    // The width stays between 288 and 600 px but never exceeds the window width less 16 px on each
    // side. In a 250 px window both bounds become 218.
    const int width = m_view->preferredWidth(qMin(kSnackMinWidth, available), qMin(kSnackMaxWidth, available));
    const int height = m_view->heightForWidth(width);
    // At progress 0 the bubble sits 16 px below its resting place, and at 0.5 it sits 8 px below.
    const int rise = qRound(kSlide * (1.0 - m_progress));
    m_view->setGeometry((m_window->width() - width) / 2, m_window->height() - height - kBottomMargin + rise, width,
                        height);
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_view->graphicsEffect())) {
        effect->setOpacity(m_progress);
        // The effect is switched off at full opacity, so a message at rest is painted without it.
        effect->setEnabled(m_progress < 1.0);
    }
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize) {
            place();
        } else if (event->type() == QEvent::ChildAdded) {
            // Whatever the window gains later still goes under the message.
            QTimer::singleShot(0, this, [this] {
                if (m_view)
                    m_view->raise();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}
