/*
 * Defers callbacks until no question is open: askAllThen queues them while questions remain, and
 * the last questionClosed posts each to its living context's event loop.
 */
#include "core/vault/open_edits.h"

#include <QTimer>

OpenEdits& OpenEdits::instance()
{
    static OpenEdits edits;
    return edits;
}

void OpenEdits::askAllThen(QObject* context, std::function<void()> then)
{
    emit askRequested();
    if (m_openQuestions == 0) {
        then();
        return;
    }
    m_afterAnswers.append({context, std::move(then)});
}

void OpenEdits::questionClosed()
{
    if (--m_openQuestions > 0)
        return;
    for (auto& [context, then] : std::exchange(m_afterAnswers, {})) {
        if (context)
            QTimer::singleShot(0, context, std::move(then));
    }
}
