#include "app/startup_sequence.h"

#include "app/my_app.h"
#include "core/l10n/saved_app_locale.h"
#include "core/config/app_config.h"
#include "core/device/mobile_uuid_service.h"

#include <QDebug>
#include <QMainWindow>
#include <exception>

StartupSequence::StartupSequence(const QStringList& arguments, ServiceSteps services)
{
    m_steps = {
        {QStringLiteral("AppConfig::initialize"), [arguments] { AppConfig::initialize(arguments); }},
        {QStringLiteral("MobileUuidService::ensureInitialized"), &MobileUuidService::ensureInitialized},
        {QStringLiteral("loadSavedAppLocale"), [this] { m_savedLocale = loadSavedAppLocale(); }},
    };
    const auto addServiceStep = [this](const char* name, std::function<void()> step) {
        if (step)
            m_steps.push_back({QLatin1String(name), std::move(step)});
    };
    addServiceStep("AutoStartService::initialize", std::move(services.initializeAutoStart));
    addServiceStep("DesktopShellService::initialize", std::move(services.initializeDesktopShell));
    addServiceStep("CrashReportService::migrateLegacyDefaultOn", std::move(services.migrateCrashReportDefault));
    addServiceStep("CrashReportService::start", std::move(services.startCrashReports));
}

std::optional<StartupSequence::Failure> StartupSequence::run(QMainWindow& window)
{
    for (const Step& step : m_steps) {
        try {
            step.run();
        } catch (const std::exception& error) {
            const Failure failure{step.name, QString::fromUtf8(error.what())};
            qWarning().noquote() << "StartupSequence failed at" << failure.step << ":" << failure.error;
            return failure;
        }
    }
    window.setCentralWidget(new MyApp(m_savedLocale));
    window.show();
    return std::nullopt;
}
