#pragma once

#include "platform/async_reply.h"
#include "platform/method_channel.h"

#include <QObject>
#include <QString>
#include <functional>

// Keeps the user's launch-at-login choice (`auto_start_enabled`) and the desktop's autostart state
// in line, through the host's launch_at_startup channel. The stored choice wins: at start the
// system is brought to it, and `enabled` shows it even when the system could not be changed.
// Nothing here throws; failures are logged.
class AutoStartService : public QObject
{
    Q_OBJECT

public:
    // The one instance of the process. Tests make their own.
    static AutoStartService& instance();

    AutoStartService();

    // Runs once per process; later calls complete at once. Completes after the host has answered
    // (or failed to), so `enabled` is final by then.
    void initialize(AsyncReply<> done = {});
    // Answers true when the system state was set and the choice stored; false before initialize.
    void setEnabled(bool wanted, AsyncReply<bool> reply = {});

    bool enabled() const { return m_enabled; }
    bool isInitialized() const { return m_initialized; }

signals:
    // Sent only when the value changes.
    void enabledChanged(bool enabled);

private:
    // Empty on success, otherwise the reason.
    using Completion = std::function<void(const QString& error)>;

    void askIsEnabled(std::function<void(bool state)> onState, Completion onFailure);
    // Sets the system state to `wanted` unless it already is.
    void bringSystemTo(bool wanted, Completion done);
    void updateEnabled(bool value);

    MethodChannel m_channel;
    bool m_initializeStarted = false;
    bool m_initialized = false;
    bool m_enabled = false;
};
