#pragma once

#include "app_locale.h"
#include "platform/platform_error.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QMainWindow;

// The app's start-up: named steps run strictly one after another, each finished before the next
// begins, and then the app object starts in the host's window. The first step that fails ends the
// start-up before the app object exists, so nothing is written on that path: no vault document,
// no chosen language.
class StartupSequence
{
public:
    // Steps that services outside the app shell contribute; each runs, when given, at its place:
    // after the saved language is read and before the app object starts, in this order. Launch at
    // login and both crash-report steps log their own failures and never fail outward; a failure
    // of the desktop shell's window set-up ends the start-up.
    struct ServiceSteps
    {
        std::function<void()> initializeAutoStart;       // AutoStartService::initialize
        std::function<void()> initializeDesktopShell;    // DesktopShellService::initialize
        std::function<void()> migrateCrashReportDefault; // CrashReportService::migrateLegacyDefaultOn
        std::function<void()> startCrashReports;         // CrashReportService::start
    };

    struct Step
    {
        QString name;
        std::function<void()> run;
    };

    struct Failure
    {
        QString step;
        // The error's own text, for the log: it names internals the user cannot act on. Store
        // and platform errors carry no secrets.
        QString error;
        // What the user can do about it, where a facility knows.
        PlatformError::Cause cause = PlatformError::Cause::Unspecified;
        QString location;

        static Failure of(const QString& step, const std::exception& error);
    };

    StartupSequence(const QStringList& arguments, ServiceSteps services);
    // The steps refer to the sequence that holds them.
    StartupSequence(const StartupSequence&) = delete;
    StartupSequence& operator=(const StartupSequence&) = delete;

    const std::vector<Step>& steps() const { return m_steps; }

    // Runs every step, then makes a new MyApp the window's central widget and shows the window.
    // Answers the failure, already logged, when a step failed.
    std::optional<Failure> run(QMainWindow& window);

private:
    std::vector<Step> m_steps;
    std::optional<AppLocale> m_savedLocale;
};
