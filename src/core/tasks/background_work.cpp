#include "core/tasks/background_work.h"

#include <QList>
#include <algorithm>

namespace BackgroundWork {
namespace detail {
namespace {

// Touched on the GUI thread only.
QList<std::shared_ptr<Pending>>& pendingWork()
{
    static QList<std::shared_ptr<Pending>> pending;
    return pending;
}

} // namespace

void Pending::takeIn()
{
    if (m_taken)
        return;
    m_taken = true;
    m_ready.acquire();
    untrack(this);
    deliver();
}

void track(const std::shared_ptr<Pending>& pending)
{
    pendingWork().append(pending);
}

void untrack(const Pending* pending)
{
    pendingWork().removeIf([pending](const std::shared_ptr<Pending>& tracked) { return tracked.get() == pending; });
}

} // namespace detail

void finishAll()
{
    // Taking a result in may start more such work, which is waited for in turn.
    while (!detail::pendingWork().isEmpty()) {
        const std::shared_ptr<detail::Pending> first = detail::pendingWork().constFirst();
        first->takeIn();
    }
}

} // namespace BackgroundWork
