#include "ui/navigation/navigator.h"

#include "ui/dialogs/modal_overlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr char kCloseButtonProperty[] = "quillboxClosesPage";
constexpr char kKeptThroughLockProperty[] = "quillboxKeptThroughLock";
const QString kWaitingActionName = QStringLiteral("quillboxWaitingAction");

// An action held by a page set aside until a navigator takes the page back.
class WaitingAction : public QObject
{
public:
    WaitingAction(QWidget* page, std::function<void()> action) : QObject(page), m_action(std::move(action))
    {
        setObjectName(kWaitingActionName);
    }

    std::function<void()> take() { return std::exchange(m_action, {}); }

private:
    std::function<void()> m_action;
};

bool standsOnNavigator(const QWidget* page)
{
    const QWidget* stack = page->parentWidget();
    return stack && qobject_cast<const QStackedWidget*>(stack) && qobject_cast<const Navigator*>(stack->parentWidget());
}

// The page a widget lies on: the nearest of it and its ancestors that stands on a navigator or may be
// set aside by a lock; the widget itself where there is none.
QWidget* pageHolding(QWidget* widget)
{
    for (QWidget* candidate = widget; candidate; candidate = candidate->parentWidget()) {
        if (standsOnNavigator(candidate) || candidate->property(kKeptThroughLockProperty).toBool())
            return candidate;
    }
    return widget;
}

} // namespace

Navigator::Navigator(QWidget* parent) : QWidget(parent), m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("navigator"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
}

Navigator* Navigator::of(const QWidget* widget)
{
    for (QWidget* ancestor = widget ? widget->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(ancestor))
            return navigator;
    }
    return nullptr;
}

void Navigator::setCloseButton(QAbstractButton* button)
{
    button->setProperty(kCloseButtonProperty, true);
}

void Navigator::setKeptThroughLock(QWidget* page)
{
    page->setProperty(kKeptThroughLockProperty, true);
}

void Navigator::whenInPlace(QWidget* pageOrPart, std::function<void()> action)
{
    QWidget* page = pageHolding(pageOrPart);
    if (standsOnNavigator(page)) {
        action();
        return;
    }
    // Held by the page, which a part of it may go before.
    new WaitingAction(page, [part = QPointer<QWidget>(pageOrPart), action = std::move(action)] {
        if (part)
            action();
    });
}

void Navigator::push(QWidget* page)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == window())
        m_openers.insert(page, focus);
    adopt(page);
    emit routeChanged();
}

void Navigator::pop()
{
    if (!canPop())
        return;
    QWidget* page = currentPage();
    // A page pushed while nothing had the focus (the first pages of the app) leaves it to Qt.
    const bool opened = m_openers.contains(page);
    const QPointer<QWidget> opener = m_openers.value(page);
    const QWidget* focus = QApplication::focusWidget();
    const bool focusWasOnPage = opened && (!focus || page->isAncestorOf(focus));
    discard(page);
    if (focusWasOnPage)
        giveFocusBack(opener);
    emit routeChanged();
}

void Navigator::replace(QWidget* page)
{
    QWidget* previous = currentPage();
    if (previous && m_openers.contains(previous))
        m_openers.insert(page, m_openers.value(previous));
    adopt(page);
    if (previous)
        discard(previous);
    emit routeChanged();
}

void Navigator::removeAllAndPush(QWidget* page)
{
    adopt(page);
    while (m_stack->count() > 1)
        discard(m_stack->widget(0));
    emit routeChanged();
}

QList<QWidget*> Navigator::takePagesKeptThroughLock()
{
    QList<QWidget*> kept;
    for (int index = 0; index < m_stack->count(); ++index) {
        if (m_stack->widget(index)->property(kKeptThroughLockProperty).toBool())
            kept.append(m_stack->widget(index));
    }
    if (kept.isEmpty())
        return kept;
    for (QWidget* page : kept) {
        m_openers.remove(page);
        m_stack->removeWidget(page);
        page->hide();
        page->setParent(nullptr);
    }
    if (m_stack->count() > 0)
        m_stack->setCurrentIndex(m_stack->count() - 1);
    emit routeChanged();
    return kept;
}

bool Navigator::canPop() const
{
    return m_stack->count() > 1;
}

QWidget* Navigator::currentPage() const
{
    return m_stack->currentWidget();
}

int Navigator::depth() const
{
    return m_stack->count();
}

void Navigator::adopt(QWidget* page)
{
    // Each page covers the whole navigator, so it is where the dialogs and sheets it opens go.
    ModalOverlay::markAsHost(page);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    // Held answers act once the caller that put the page back is done with its own changes.
    for (QObject* held : page->findChildren<QObject*>(kWaitingActionName, Qt::FindDirectChildrenOnly)) {
        auto* waiting = dynamic_cast<WaitingAction*>(held);
        if (!waiting)
            continue;
        QTimer::singleShot(0, page, [page, action = waiting->take()] { whenInPlace(page, action); });
        delete waiting;
    }
}

void Navigator::discard(QWidget* page)
{
    m_openers.remove(page);
    m_stack->removeWidget(page);
    page->hide();
    page->deleteLater();
    if (m_stack->count() > 0)
        m_stack->setCurrentIndex(m_stack->count() - 1);
}

void Navigator::giveFocusBack(QWidget* opener)
{
    if (opener && opener->isVisible() && opener->isEnabled()) {
        opener->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The opener went while the page was up (a list rebuilt, a sheet closed); the keyboard stays
    // on something the user can see.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus->isVisible())
        return;
    if (QWidget* first = ModalOverlay::firstFocusableIn(currentPage()))
        first->setFocus(Qt::OtherFocusReason);
}

QAbstractButton* Navigator::closeButtonOfCurrentPage() const
{
    QWidget* page = currentPage();
    if (!page)
        return nullptr;
    for (auto* button : page->findChildren<QAbstractButton*>()) {
        // A navigator inside the page answers for its own pages.
        if (button->property(kCloseButtonProperty).toBool() && Navigator::of(button) == this &&
            button->isVisibleTo(page) && button->isEnabled())
            return button;
    }
    return nullptr;
}

void Navigator::keyPressEvent(QKeyEvent* event)
{
    // Keys reach the navigator only when nothing on the page used them, and an open dialog or
    // sheet keeps them to itself.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        if (QAbstractButton* close = closeButtonOfCurrentPage()) {
            if (!event->isAutoRepeat())
                close->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}
