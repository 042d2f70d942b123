/*
 * A one-second precise timer recomputes the remaining seconds from a monotonic elapsed timer and
 * emits changed() on start and on each tick.
 */
#include "screens/account/code_countdown.h"

#include <algorithm>

CodeCountdown::CodeCountdown(QObject* parent) : QObject(parent)
{
    m_ticker.setInterval(1000);
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &CodeCountdown::tick);
}

void CodeCountdown::start()
{
    m_started.start();
    m_secondsLeft = kSeconds;
    m_ticker.start();
    emit changed();
}

void CodeCountdown::tick()
{
    // Derived from elapsed time rather than decremented, so late ticks cannot drift. For example,
    // 60 500 ms elapsed gives 60 − 60 = 0, which stops the timer.
    m_secondsLeft = std::max(0, kSeconds - static_cast<int>(m_started.elapsed() / 1000));
    if (m_secondsLeft == 0)
        m_ticker.stop();
    emit changed();
}
