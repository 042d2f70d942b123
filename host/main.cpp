#include "app/app_entry.h"
#include "application_identity.h"
#include "autostart_entry.h"
#include "desktop_shell_handler.h"
#include "launch_at_startup_handler.h"
#include "main_host_window.h"
#include "platform/linux/core_dumps.h"
#include "platform/linux/data_directory.h"
#include "platform/method_channel.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform_registration.h"
#include "single_instance.h"
#include "termination_signal.h"

#include <QApplication>
#include <QScopeGuard>
#include <cstdio>

int main(int argc, char* argv[])
{
    // Before anything is read: a core file of an unlocked session would hold its secrets.
    if (!disableCoreDumps())
        std::fprintf(stderr, "quillbox: core dumps could not be turned off\n");
    // Without TZ, glibc re-reads /etc/localtime on every local-time conversion, which makes each
    // clock reading (one per one-time code, every second) cost microseconds instead of nanoseconds.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication application(argc, argv);
    // The app hides its window on close and lives on in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    ApplicationIdentity::apply();

    SingleInstance instance(SingleInstance::defaultServerName());
    if (!instance.claim())
        return 0;

    const TerminationSignal termination;
    MainHostWindow window;
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &MainHostWindow::presentQuickSearch);

    MethodChannel launchAtStartup(LaunchAtStartupHandler::channelName());
    LaunchAtStartupHandler launchAtStartupHandler(AutostartEntry::forCurrentUser());
    launchAtStartup.setMethodCallHandler(
        [&launchAtStartupHandler](const MethodCall& call) { return launchAtStartupHandler.handle(call); });

    // The app's screens go first, while every facility they may still reach is there: a dialog
    // closed by its page's end (the tip about the background) answers the service that waits for it.
    // Facilities may hold toolkit objects, so they go before the application does.
    const auto dropFacilities = qScopeGuard([&window] {
        delete window.takeCentralWidget();
        Platform::reset();
    });
    try {
        registerPlatformFacilities(window);
    } catch (const PlatformError& error) {
        std::fprintf(stderr, "quillbox: %s\n", error.what());
        if (!QuillboxApp::showStartupFailure(QStringLiteral("registerPlatformFacilities"), error))
            return 1;
        return QApplication::exec();
    }

    QuillboxApp::installGoogleSignIn();
    QuillboxApp::installCrashHandlers(dataDirectory());

    MethodChannel desktopShell(DesktopShellHandler::channelName());
    desktopShell.setMethodCallHandler(&DesktopShellHandler::handle);

    if (!QuillboxApp::start(window))
        return 1;
    return QApplication::exec();
}
