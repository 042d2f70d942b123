/*
 * Builds the ordered start-up steps and runs them until one throws. On success it installs a new
 * MyApp in the host window with the locale one of the steps read. A failure becomes a Failure
 * value, which carries the platform cause and file location when the exception is a PlatformError.
 */
#include "app/startup_sequence.h"

#include "app/my_app.h"
#include "core/config/app_config.h"
#include "core/device/mobile_uuid_service.h"
#include "core/l10n/saved_app_locale.h"

#include <QDebug>
#include <QMainWindow>
#include <exception>

StartupSequence::StartupSequence(const QStringList& arguments, ServiceSteps services)
{
    // Core steps come first. The third fills m_savedLocale, which is read only after every step
    // has run.
    m_steps = {
        {QStringLiteral("AppConfig::initialize"), [arguments] { AppConfig::initialize(arguments); }},
        {QStringLiteral("MobileUuidService::ensureInitialized"), &MobileUuidService::ensureInitialized},
        {QStringLiteral("loadSavedAppLocale"), [this] { m_savedLocale = loadSavedAppLocale(); }},
    };
    const auto addServiceStep = [this](const char* name, std::function<void()> step) {
        // An empty service callback adds no step, so steps() lists only what actually runs.
        if (step)
            m_steps.push_back({QLatin1String(name), std::move(step)});
    };
    addServiceStep("AutoStartService::initialize", std::move(services.initializeAutoStart));
    addServiceStep("DesktopShellService::initialize", std::move(services.initializeDesktopShell));
    addServiceStep("CrashReportService::migrateLegacyDefaultOn", std::move(services.migrateCrashReportDefault));
    addServiceStep("CrashReportService::start", std::move(services.startCrashReports));
}

StartupSequence::Failure StartupSequence::Failure::of(const QString& step, const std::exception& error)
{
    Failure failure;
    failure.step = step;
    failure.error = QString::fromUtf8(error.what());
    // Other exceptions keep cause Unspecified and an empty location, which leads to the generic
    // message.
    if (const auto* platformError = dynamic_cast<const PlatformError*>(&error)) {
        failure.cause = platformError->cause();
        failure.location = platformError->location();
    }
    return failure;
}

std::optional<StartupSequence::Failure> StartupSequence::run(QMainWindow& window)
{
    for (const Step& step : m_steps) {
        try {
            step.run();
        } catch (const std::exception& error) {
            const Failure failure = Failure::of(step.name, error);
            qWarning().noquote() << "StartupSequence failed at" << failure.step << ":" << failure.error;
            return failure;
        }
    }
    window.setCentralWidget(new MyApp(m_savedLocale));
    window.show();
    return std::nullopt;
}
