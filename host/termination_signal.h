#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into an orderly quit of the event loop, so that what runs on the way
// out (the clipboard wipe, dropping the vault key) also runs when the session or a user ends the
// app. The signal handler only writes a byte to a pipe; the quit happens on the event loop.
class TerminationSignal : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

private:
    QSocketNotifier* m_notifier = nullptr;
};
