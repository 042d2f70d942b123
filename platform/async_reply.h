#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <utility>

// A one-shot continuation bound to a context object: it is dropped when the context is gone,
// so an answer never reaches a widget that no longer exists.
template <typename... Args> class AsyncReply
{
public:
    AsyncReply() = default;
    AsyncReply(QObject* context, std::function<void(Args...)> handler)
        : m_context(context), m_hasContext(context != nullptr), m_handler(std::move(handler))
    {
    }

    void operator()(Args... args) const
    {
        if (m_hasContext && !m_context)
            return;
        if (m_handler)
            m_handler(std::forward<Args>(args)...);
    }

private:
    QPointer<QObject> m_context;
    bool m_hasContext = false;
    std::function<void(Args...)> m_handler;
};
