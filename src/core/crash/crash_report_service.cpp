/*
 * Crash reporting for the process: start reads the analytics setting and the DSN, opens or closes
 * reporting, builds the tracking client once, and then sends the events an earlier run left in the
 * outbox. Fatal failures arrive through a terminate handler and a Qt message handler that are
 * installed once per process; they find the service through an atomic pointer and write the event
 * to the outbox instead of sending it. The client gets prepareEvent as its beforeSend hook, which
 * gives nothing while m_enabled is false and a scrubbed event otherwise. installHandlers must run
 * before fatal events can be stored, and start must build the client before anything can be sent.
 */
#include "core/crash/crash_report_service.h"

#include "core/account/account.h"
#include "core/config/app_config.h"
#include "core/crash/crash_report_policy.h"
#include "core/crash/error_tracking_client.h"
#include "core/crash/error_tracking_outbox.h"
#include "core/crash/stack_trace.h"
#include "core/logging/log_categories.h"
#include "core/settings/settings_storage.h"
#include "core/text/text_trim.h"
#include "platform/key_value_store.h"
#include "platform/package_info.h"
#include "platform/platform.h"
#include "platform/platform_error.h"

#include <QStringList>
#include <cstdlib>
#include <cxxabi.h>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace {

// Once this is true, migrateLegacyDefaultOn returns at once. It is set only when no write failed,
// so a failed write is tried again on the next run.
const QString kMigrationFlag = QStringLiteral("analytics_default_on_migrated_v1");
const QString kProductName = QStringLiteral("quillbox");

// The handlers read this from whatever thread fails. The destructor clears it only while it still
// points at the dying service, so a newer service set meanwhile keeps it.
std::atomic<CrashReportService*> g_reportingService = nullptr;
// The handlers stay for the life of the process; the service they report through may change.
bool g_handlersInstalled = false;
// Saved by installHandlers so that handleTerminate can chain to it before aborting.
std::terminate_handler g_previousTerminate = nullptr;
QtMessageHandler g_previousMessageHandler = nullptr;
// The first fatal error is the one worth reporting; a second one while it is written is not.
std::atomic_flag g_fatalSeen;

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void log(const QString& line)
{
    qCDebug(lcCrash).noquote() << line;
}

QString failureText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

struct PackageVersion
{
    QString version;
    QString buildNumber;
};

// If the platform cannot report the package, both fields stay empty, and the release and client
// name fall back to the bare product name.
PackageVersion packageVersion()
{
    try {
        const PackageInfo& package = Platform::packageInfo();
        return {TextTrim::trimmed(package.version()).toString(), TextTrim::trimmed(package.buildNumber()).toString()};
    } catch (const PlatformError&) {
        return {};
    }
}

// A standard exception gives its demangled type and what(). Any other thrown value gives only its
// type, or "unknown" when the runtime cannot name it. Terminate without an active exception gives
// a fixed type and text.
ErrorTrackingException uncaughtExceptionReport()
{
    ErrorTrackingException report;
    report.mechanism = QStringLiteral("std::terminate");
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        report.type = QStringLiteral("std::terminate");
        report.value = QStringLiteral("terminate called without an active exception");
    } else {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            report.type = StackTrace::demangled(typeid(error).name());
            report.value = failureText(error);
        } catch (...) {
            const std::type_info* type = abi::__cxa_current_exception_type();
            report.type = type != nullptr ? StackTrace::demangled(type->name()) : QStringLiteral("unknown");
        }
    }
    report.frames = StackTrace::capture(1);
    return report;
}

// The settings documents the migration looks at: the anonymous one and the stored account's,
// whether or not that account is still logged in.
QStringList settingsKeysToMigrate()
{
    // The anonymous key always comes first. Removing duplicates keeps a user key equal to it from
    // being migrated twice. A failed account load is only logged, and the anonymous document is
    // still migrated.
    QStringList keys{SettingsStorage::keyForAccount(std::nullopt, false)};
    try {
        if (const auto userKey = SettingsStorage::userKey(Account::load()))
            keys.append(*userKey);
    } catch (const std::exception& error) {
        log(QStringLiteral("CrashReportService analytics migrate account load failed: ") + failureText(error));
    }
    keys.removeDuplicates();
    return keys;
}

// Answers false when the write failed. A failed read throws: it ends the whole run.
bool migrateSettingsDocument(KeyValueStore& store, const QString& key)
{
    const auto stored = store.value(key);
    // A missing document has nothing to turn on and counts as done.
    if (!stored)
        return true;
    std::optional<SettingsVO> settings;
    try {
        // A stored value that is not text, or an invalid_argument from parsing, skips the document
        // as done, so a corrupt document never blocks the flag.
        if (!std::holds_alternative<QString>(*stored))
            throw std::invalid_argument("settings document is not a text");
        settings = SettingsVO::fromJsonText(std::get<QString>(*stored));
    } catch (const std::invalid_argument& error) {
        log(QStringLiteral("CrashReportService skip corrupt settings ") + key + QStringLiteral(": ") +
            failureText(error));
        return true;
    }
    // Already on: no write is needed.
    if (settings->privacy().analyticsEnabled())
        return true;
    // Only analyticsEnabled changes; every other setting is copied over unchanged.
    const SettingsVO migrated =
        settings->copyWith({.privacy = settings->privacy().copyWith({.analyticsEnabled = true})});
    try {
        store.setString(key, migrated.toJsonText());
    } catch (const PlatformError& error) {
        log(QStringLiteral("CrashReportService analytics migrate failed for ") + key + QStringLiteral(": ") +
            failureText(error));
        return false;
    }
    return true;
}

} // namespace

CrashReportService& CrashReportService::instance()
{
    static CrashReportService service;
    return service;
}

CrashReportService::CrashReportService() = default;

CrashReportService::~CrashReportService()
{
    CrashReportService* self = this;
    // compare_exchange_strong needs its expected value as an lvalue, hence the local copy of this.
    g_reportingService.compare_exchange_strong(self, nullptr);
}

bool CrashReportService::loadAnalyticsEnabled()
{
    try {
        return SettingsStorage::load().privacy().analyticsEnabled();
    } catch (const std::exception&) {
        // Settings that cannot be loaded fall back to the default privacy choice instead of
        // failing start.
        return SettingsVO::defaults().privacy().analyticsEnabled();
    }
}

void CrashReportService::start()
{
    const bool analyticsEnabled = loadAnalyticsEnabled();
    const std::optional<QString> dsn = AppConfig::sentryDsn();
    log(QStringLiteral("CrashReportService.start analyticsEnabled=") + flag(analyticsEnabled) +
        QStringLiteral(" enabled=") + flag(m_enabled) + QStringLiteral(" initialized=") + flag(m_initialized) +
        QStringLiteral(" dsnSet=") + flag(dsn.has_value()));

    // This also runs when reporting is already closed, and it empties the outbox again each time.
    if (!CrashReportPolicy::shouldEnable(analyticsEnabled, dsn)) {
        close(QStringLiteral("CrashReportService crash reports closed (setting off or DSN missing) enabled=false "
                             "initialized=") +
              flag(m_initialized));
        return;
    }
    // The client is built only once. Opening again just sets m_enabled, so the existing client
    // keeps the DSN it was first built with.
    if (m_initialized) {
        m_enabled = true;
        log(QStringLiteral("CrashReportService crash reports open again enabled=true initialized=true"));
    } else if (startClient(*dsn)) {
        m_initialized = true;
        m_enabled = true;
        log(QStringLiteral("CrashReportService crash reports open enabled=true initialized=true"));
    } else {
        // startClient has already logged and reset the state. Stored events stay in the outbox for
        // a later start.
        return;
    }
    // Events from an earlier crash leave only after reporting is open.
    sendStoredEvents();
}

bool CrashReportService::startClient(const QString& dsn)
{
    try {
        const PackageVersion package = packageVersion();
        const bool hasVersion = !package.version.isEmpty();
        const bool hasBuild = hasVersion && !package.buildNumber.isEmpty();
        QString release = kProductName;
        if (hasVersion)
            release += u'@' + package.version + (hasBuild ? u'+' + package.buildNumber : QString());
        const QString feature = AppConfig::feature();
        // Any std::exception thrown while the DSN is parsed or the client is built lands in the
        // catch below, which leaves no client.
        m_client = std::make_unique<ErrorTrackingClient>(ErrorTrackingOptions{
            .dsn = ErrorTrackingDsn::parse(dsn),
            .release = release,
            .dist = hasBuild ? std::optional<QString>(package.buildNumber) : std::nullopt,
            .environment = feature.isEmpty() ? QStringLiteral("unknown") : feature,
            .clientName = hasVersion ? kProductName + u'/' + package.version : kProductName,
            .beforeSend = [this](const ErrorTrackingEvent& event) { return prepareEvent(event); },
        });
        return true;
    } catch (const std::exception& error) {
        log(QStringLiteral("CrashReportService failed to start: ") + failureText(error));
        m_client.reset();
        m_initialized = false;
        m_enabled = false;
        log(QStringLiteral("CrashReportService crash reports closed after the failed start enabled=false "
                           "initialized=false"));
        return false;
    }
}

void CrashReportService::setEnabled(bool requested)
{
    log(QStringLiteral("CrashReportService.setEnabled requested=") + flag(requested) + QStringLiteral(" wasEnabled=") +
        flag(m_enabled) + QStringLiteral(" initialized=") + flag(m_initialized));
    if (requested) {
        start();
        return;
    }
    close(QStringLiteral("CrashReportService crash reports closed enabled=false initialized=") + flag(m_initialized));
}

void CrashReportService::close(const QString& logLine)
{
    // The client and m_initialized are kept, so a later start only has to set m_enabled again.
    m_enabled = false;
    // Reports of an earlier crash must not go out later, once the user has said no.
    if (m_outbox)
        m_outbox->clear();
    log(logLine);
}

void CrashReportService::migrateLegacyDefaultOn()
{
    try {
        KeyValueStore& store = Platform::keyValueStore();
        if (store.boolean(kMigrationFlag).value_or(false))
            return;
        bool failed = false;
        for (const QString& key : settingsKeysToMigrate()) {
            if (!migrateSettingsDocument(store, key))
                failed = true;
        }
        if (!failed)
            store.setBool(kMigrationFlag, true);
    } catch (const std::exception& error) {
        log(QStringLiteral("CrashReportService analytics default migration failed: ") + failureText(error));
    }
}

std::optional<ErrorTrackingEvent> CrashReportService::prepareEvent(const ErrorTrackingEvent& event) const
{
    return CrashReportPolicy::beforeSend(m_enabled, event);
}

ErrorTrackingEvent CrashReportService::scrubEvent(ErrorTrackingEvent event)
{
    return CrashReportPolicy::scrubbed(std::move(event));
}

void CrashReportService::captureException(const std::exception& error)
{
    // Exceptions captured before start has built a client are dropped.
    if (!m_client)
        return;
    ErrorTrackingEvent event = m_client->newEvent(QStringLiteral("error"));
    event.exceptions.push_back({.type = StackTrace::demangled(typeid(error).name()),
                                .value = failureText(error),
                                .mechanism = QStringLiteral("captured"),
                                .handled = false,
                                .frames = StackTrace::capture()});
    send(event);
}

void CrashReportService::send(const ErrorTrackingEvent& event)
{
    // Only an event for which approved returns JSON is handed to the client.
    if (const std::optional<QByteArray> eventJson = m_client->approved(event))
        m_client->send(event.eventId, *eventJson, deliveryReply());
}

void CrashReportService::sendStoredEvents()
{
    if (!m_outbox)
        return;
    // takeAll empties the outbox. An event whose delivery fails is not stored again; its reply
    // only warns.
    for (const auto& [eventId, eventJson] : m_outbox->takeAll())
        m_client->send(eventId, eventJson, deliveryReply());
}

AsyncReply<bool> CrashReportService::deliveryReply()
{
    return AsyncReply<bool>(this, [](bool delivered) {
        if (!delivered)
            qWarning().noquote() << QStringLiteral("CrashReportService report not delivered");
    });
}

void CrashReportService::installHandlers(const QString& outboxDirectory)
{
    // Each call replaces the outbox and retargets the pointer. The handlers themselves are
    // installed only on the first call, so the previous handlers are never overwritten with this
    // class's own.
    m_outbox = std::make_unique<ErrorTrackingOutbox>(outboxDirectory);
    g_reportingService = this;
    if (g_handlersInstalled)
        return;
    g_handlersInstalled = true;
    g_previousTerminate = std::set_terminate(&CrashReportService::handleTerminate);
    g_previousMessageHandler = qInstallMessageHandler(&CrashReportService::handleMessage);
}

void CrashReportService::storeFatalEvent(ErrorTrackingException exception,
                                         const std::optional<QString>& message) const noexcept
{
    // This runs inside the terminate or fatal-message path, so every failure is swallowed. The
    // event goes to disk rather than the network, and sendStoredEvents delivers it on a later
    // run's start.
    try {
        if (!m_client || !m_outbox)
            return;
        ErrorTrackingEvent event = m_client->newEvent(QStringLiteral("fatal"));
        event.message = message;
        event.exceptions.push_back(std::move(exception));
        if (const std::optional<QByteArray> eventJson = m_client->approved(event))
            m_outbox->store(event.eventId, *eventJson);
    } catch (...) {
        // The process is ending; the original failure is the one its handlers report.
        return;
    }
}

void CrashReportService::handleTerminate()
{
    // Only the first fatal failure is stored. A second one raised while storing, for example a
    // qFatal that ends in terminate, skips straight to chaining and aborting.
    if (!g_fatalSeen.test_and_set()) {
        if (const CrashReportService* service = g_reportingService.load())
            service->storeFatalEvent(uncaughtExceptionReport(), std::nullopt);
    }
    if (g_previousTerminate != nullptr)
        g_previousTerminate();
    // This aborts even when there is no previous handler or it returns, so terminate never
    // returns.
    std::abort();
}

void CrashReportService::handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Messages that are not fatal pass straight through without touching the flag.
    if (type == QtFatalMsg && !g_fatalSeen.test_and_set()) {
        if (const CrashReportService* service = g_reportingService.load())
            service->storeFatalEvent({.type = QStringLiteral("QtFatalMsg"),
                                      .value = text,
                                      .mechanism = QStringLiteral("qFatal"),
                                      .frames = StackTrace::capture(1)},
                                     text);
    }
    // Every message, fatal or not, reaches the previous handler after the service's own step.
    g_previousMessageHandler(type, context, text);
}
