#include "app/app_entry.h"

#include "app/startup_error_message.h"
#include "app/startup_sequence.h"
#include "build_settings.h"
#include "core/account/google_loopback_sign_in.h"
#include "core/clipboard/clipboard_service.h"
#include "core/crash/crash_report_service.h"
#include "core/crash/http_error_tracking_transport.h"
#include "core/crypto/encryption_service.h"
#include "core/desktop/auto_start_service.h"
#include "core/desktop/desktop_shell_service.h"
#include "core/links/vault_entry_operations.h"
#include "core/tasks/background_work.h"
#include "core/totp/totp_editor_kept.h"
#include "core/vault/open_edits.h"
#include "core/vault/vault_repository.h"
#include "platform/platform.h"
#include "platform/url_launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMainWindow>
#include <memory>

namespace QuillboxApp {

namespace {

// Under these platforms nobody could see or close the message, and the process would never end.
bool canShowWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool show(const StartupSequence::Failure& failure)
{
    if (!canShowWindows())
        return false;
    StartupErrorMessage::open(failure);
    return true;
}

} // namespace

void installCrashHandlers(const QString& dataDirectory)
{
    // The reports go out through the app's own HTTP client, which never sends a request twice.
    Platform::setErrorTrackingTransport(std::make_unique<HttpErrorTrackingTransport>());
    CrashReportService::instance().installHandlers(QDir(dataDirectory).filePath(QStringLiteral("crash-reports")));
}

void installGoogleSignIn()
{
    Platform::setGoogleSignIn(std::make_unique<GoogleLoopbackSignIn>(
        // Read as the configuration reads them: a variable that is set, even empty, wins over the build's value.
        qEnvironmentVariable("GOOGLE_CLIENT_ID", QString::fromUtf8(BuildSettings::kGoogleClientId)),
        qEnvironmentVariable("GOOGLE_CLIENT_SECRET", QString::fromUtf8(BuildSettings::kGoogleClientSecret)),
        // Looked up when the sign-in opens its page; the URL launcher is installed by then.
        [](const QUrl& url) { Platform::urlLauncher().openUrl(url); }));
}

void keepWhatWasTyped()
{
    OpenEdits::instance().commitOrKeepAll();
    VaultRepository::instance().finishWrites();
    // Once the writes have landed: a change the store refused is among the questions kept.
    VaultEntryOperations::keepQuestionsForNextRun();
    TotpEditorKept::keepForNextRun();
}

bool start(QMainWindow& window)
{
    // However the app ends (a termination signal at logout asks nothing), what the user typed is
    // stored while the vault key is still there, and what waits for the user's own word, a password
    // typed over a stored one, a change the store refused or an authenticator sheet not saved, is kept
    // sealed for the next unlock.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &keepWhatWasTyped);
    // A change written in part on the thread pool is finished before anything else lets go at quit.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &BackgroundWork::finishAll);
    // The user was promised the clipboard would be cleared; quitting early keeps that promise.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &ClipboardService::flushPendingWipe);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &EncryptionService::forgetVaultKey);

    StartupSequence::ServiceSteps services;
    // The host's answers arrive on the event loop; until then the switches show false and setEnabled
    // answers false, and the change notice brings them in line.
    services.initializeAutoStart = [] { AutoStartService::instance().initialize(); };
    services.initializeDesktopShell = [] { DesktopShellService::instance().initialize(); };
    services.migrateCrashReportDefault = &CrashReportService::migrateLegacyDefaultOn;
    services.startCrashReports = [] { CrashReportService::instance().start(); };
    StartupSequence sequence(QCoreApplication::arguments(), std::move(services));
    const std::optional<StartupSequence::Failure> failure = sequence.run(window);
    return !failure || show(*failure);
}

bool showStartupFailure(const QString& step, const std::exception& error)
{
    return show(StartupSequence::Failure::of(step, error));
}

} // namespace QuillboxApp
