#include "ui/navigation/navigator.h"

#include "ui/dialogs/modal_overlay.h"

#include <QStackedWidget>
#include <QVBoxLayout>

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

void Navigator::push(QWidget* page)
{
    adopt(page);
    emit routeChanged();
}

void Navigator::pop()
{
    if (!canPop())
        return;
    discard(currentPage());
    emit routeChanged();
}

void Navigator::replace(QWidget* page)
{
    QWidget* previous = currentPage();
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
}

void Navigator::discard(QWidget* page)
{
    m_stack->removeWidget(page);
    page->hide();
    page->deleteLater();
    if (m_stack->count() > 0)
        m_stack->setCurrentIndex(m_stack->count() - 1);
}
