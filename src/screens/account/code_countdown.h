#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The wait before another e-mailed code may be asked for: counts down once a second from its
// start to 0. It follows a monotonic clock, so a change of the wall clock neither ends nor
// stretches it.
class CodeCountdown : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSeconds = 60;

    explicit CodeCountdown(QObject* parent = nullptr);

    void start();
    int secondsLeft() const { return m_secondsLeft; }
    bool isRunning() const { return m_secondsLeft > 0; }

signals:
    void changed();

private:
    void tick();

    QElapsedTimer m_started;
    QTimer m_ticker;
    int m_secondsLeft = 0;
};
