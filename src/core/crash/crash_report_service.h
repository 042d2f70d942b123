#pragma once

#include "core/crash/error_tracking_event.h"
#include "platform/async_reply.h"

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>

class ErrorTrackingClient;
class ErrorTrackingOutbox;

// Crash reports go out only while the user's analytics setting is on and the build has a DSN.
// The error-tracking client is started at most once per process and never stopped; switching
// reports off makes the before-send hook drop every event. No operation throws: failures are
// logged and leave reports off, or the stored settings as they were.
class CrashReportService : public QObject
{
    Q_OBJECT

public:
    // The one instance of the process. Tests make their own.
    static CrashReportService& instance();

    CrashReportService();
    ~CrashReportService() override;

    // The stored analytics switch; its default (on) when nothing is stored, the document cannot be
    // read or the store fails.
    static bool loadAnalyticsEnabled();

    // Opens reports when the stored switch is on and a DSN is set, and closes them otherwise.
    // Opening also sends the events that an earlier process stored as it died; closing discards
    // them.
    void start();
    // For the settings screens, after they have saved the new switch: true runs start(), which
    // reads the stored switch again.
    void setEnabled(bool requested);

    // Once per installation: switches `analyticsEnabled` on in the anonymous settings document and
    // in that of the stored account, then sets `analytics_default_on_migrated_v1`. A document that
    // cannot be read is left as it is; a failed write makes the next start try again.
    static void migrateLegacyDefaultOn();

    // The before-send hook: none while reports are closed, otherwise the scrubbed event.
    std::optional<ErrorTrackingEvent> prepareEvent(const ErrorTrackingEvent& event) const;
    static ErrorTrackingEvent scrubEvent(ErrorTrackingEvent event);

    // For a host that catches exceptions where it dispatches events (QApplication::notify): sends
    // a report at once while reports are open.
    void captureException(const std::exception& error);

    // Reports what ends the process: an exception nobody caught (std::terminate) and fatal Qt
    // messages. The previous handlers still run afterwards. A dying process cannot wait for a
    // request, so these events are written to `outboxDirectory` and sent by the next start().
    // Call it once, before start().
    void installHandlers(const QString& outboxDirectory);

    bool isEnabled() const { return m_enabled; }
    bool isInitialized() const { return m_initialized; }

private:
    [[noreturn]] static void handleTerminate();
    static void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& text);

    bool startClient(const QString& dsn);
    void close(const QString& logLine);
    void send(const ErrorTrackingEvent& event);
    void sendStoredEvents();
    AsyncReply<bool> deliveryReply();
    void storeFatalEvent(ErrorTrackingException exception, const std::optional<QString>& message) const noexcept;

    // Read by the before-send hook, which may run on the thread that is dying.
    std::atomic<bool> m_enabled = false;
    bool m_initialized = false;
    std::unique_ptr<ErrorTrackingClient> m_client;
    std::unique_ptr<ErrorTrackingOutbox> m_outbox;
};
