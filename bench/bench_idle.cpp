// The app at rest: how often it wakes and how much CPU it takes while it shows the vault and nobody
// touches it. A child process runs the app as the host program does, with the host's own
// facilities (window, tray, hotkey, clipboard, clock) on the X server scripts/bench gives it; only
// the two stores are in memory, seeded with 10,000 entries and 20 authenticator accounts. Once the
// vault tab is drawn the child puts the focus in the search field, where a caret stands (as after
// every unlock), or on a button, where none does, and takes a key there as the user's last input; or
// it opens the authenticator tab, where every code is masked, and puts the focus on its add button.
// In two more cases the child then minimizes its window, or closes it to the tray as the window's
// close button does, so that nothing of it is on screen.
// This process then leaves it alone for the rest period and counts, over the measuring window, the
// wake-ups of all its threads (voluntary context switches: each is a thread that went to sleep
// and was woken again; a thread that ends meanwhile counts one) and their CPU time.
#include "app/app_entry.h"
#include "application_identity.h"
#include "autostart_entry.h"
#include "core/crypto/encryption_service.h"
#include "core/settings/settings_storage.h"
#include "desktop_shell_handler.h"
#include "fake_key_value_store.h"
#include "fake_secure_store.h"
#include "first_frame_probe.h"
#include "launch_at_startup_handler.h"
#include "main_host_window.h"
#include "platform/method_channel.h"
#include "platform/platform.h"
#include "platform_registration.h"
#include "seeded_stores.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The caret rests 10 s after the last key; a second more lets the last blink's frame go by.
constexpr auto kRest = 11s;
constexpr auto kWindow = 30s;
constexpr int kAccounts = 20;
constexpr double kWakeUpsGoal = 10;
// What a comparable password manager took at rest with its vault shown, in the measurement that set
// the goal (not repeated here); the goal is at most twice that.
constexpr double kReferenceCpuPercent = 0.002;
constexpr double kCpuGoalPercent = 2 * kReferenceCpuPercent;

// Where the focus rests; the last puts it on the authenticator tab, where every code is masked.
enum class Focus { SearchField, Button, AuthenticatorButton };
// Where the window is while the app rests.
enum class Placement { Shown, Minimized, ClosedToTray };

bool isVaultList(const QWidget& widget)
{
    return widget.parent() && widget.parent()->objectName() == QLatin1String("vaultList");
}

void seedStores()
{
    Platform::setKeyValueStore(std::make_unique<FakeKeyValueStore>());
    Platform::setSecureStore(std::make_unique<FakeSecureStore>());
    Platform::secureStore().write(QStringLiteral("vault_aes_key"), QByteArray(32, 'k').toBase64());
    EncryptionService::forgetVaultKey();
    const SettingsVO defaults = SettingsVO::defaults();
    SettingsStorage::save(defaults.copyWith({.security = defaults.security().copyWith({.autoLock = false})}));
    Platform::keyValueStore().setString(QStringLiteral("vault_categories"), SeededStores::largeVault());
    SeededStores::addAccounts(kAccounts);
}

// Gives the window the keyboard, puts the focus where `focus` says and presses a key there, so
// that the rest starts from the user's last input.
void settle(QWidget& window, Focus focus)
{
    window.activateWindow();
    const QDeadlineTimer deadline(5s);
    while (!window.isActiveWindow() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (focus == Focus::AuthenticatorButton) {
        auto* item = window.findChild<QAbstractButton*>(QStringLiteral("sidebarItemAuthenticator"));
        if (!item)
            qFatal("the vault shows no way to the authenticator");
        item->click();
    }
    const char* name = focus == Focus::SearchField ? "vaultSearchField"
                       : focus == Focus::Button    ? "vaultAddCategoryButton"
                                                   : "totpAddButton";
    auto* target = window.findChild<QWidget*>(QLatin1String(name));
    if (!target)
        qFatal("the vault shows no %s", name);
    target->setFocus(Qt::OtherFocusReason);
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Shift, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &key);
    }
}

void putAway(QWidget& window, Placement where)
{
    if (where == Placement::Minimized)
        window.showMinimized();
    else if (where == Placement::ClosedToTray)
        window.close();
}

// The child: the host program's start, with the stores in memory and the data directory `data`.
// Writes "ready" to `ready` once the vault is drawn, the focus is placed and the window is where
// `where` says, then runs until it is killed.
[[noreturn]] void runApp(Focus focus, Placement where, const QString& data, int ready)
{
    int argc = 1;
    char program[] = "quillbox";
    char* argv[] = {program, nullptr};
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ApplicationIdentity::apply();
    // The app's and Qt's messages would only fill the table.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));

    qputenv("QUILLBOX_DATA_DIR", QFile::encodeName(data));
    MainHostWindow window;
    MethodChannel launchAtStartup(LaunchAtStartupHandler::channelName());
    LaunchAtStartupHandler launchAtStartupHandler(AutostartEntry::forCurrentUser());
    launchAtStartup.setMethodCallHandler(
        [&launchAtStartupHandler](const MethodCall& call) { return launchAtStartupHandler.handle(call); });
    registerPlatformFacilities(window);
    seedStores();
    QuillboxApp::installGoogleSignIn();
    QuillboxApp::installCrashHandlers(data);
    MethodChannel desktopShell(DesktopShellHandler::channelName());
    desktopShell.setMethodCallHandler(&DesktopShellHandler::handle);

    const FirstFrameProbe frame(isVaultList, [&window, focus, where, ready] {
        QTimer::singleShot(0, &window, [&window, focus, where, ready] {
            settle(window, focus);
            putAway(window, where);
            if (write(ready, "ready\n", 6) != 6)
                _exit(1);
        });
    });
    if (!QuillboxApp::start(window))
        _exit(1);
    QApplication::exec();
    _exit(0);
}

struct ThreadFigures
{
    long long wakeUps = 0;
    long long cpuNanoseconds = 0;
    // Threads that ended in the window: idle threads of a thread pool end a while after its last task.
    long long ended = 0;
};

// The number on the line of /proc's status text that starts with `label`.
long long fieldOf(const QByteArray& status, const QByteArray& label)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(label))
            return line.mid(label.size()).trimmed().toLongLong();
    }
    return 0;
}

// Every thread of `pid` by its id.
std::map<QString, ThreadFigures> sample(pid_t pid)
{
    std::map<QString, ThreadFigures> threads;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + QLatin1Char('/') + tid + QStringLiteral("/status"));
        QFile schedstat(tasks + QLatin1Char('/') + tid + QStringLiteral("/schedstat"));
        if (!status.open(QIODevice::ReadOnly) || !schedstat.open(QIODevice::ReadOnly))
            continue;
        threads[tid] = {fieldOf(status.readAll(), "voluntary_ctxt_switches:"),
                        schedstat.readAll().split(' ').value(0).toLongLong()};
    }
    return threads;
}

struct Rest
{
    double wakeUpsPerMinute = 0;
    double endedPerMinute = 0;
    double cpuPercent = 0;
};

ThreadFigures between(const std::map<QString, ThreadFigures>& before, const std::map<QString, ThreadFigures>& after)
{
    ThreadFigures total;
    for (const auto& [tid, figures] : after) {
        const auto earlier = before.find(tid);
        const ThreadFigures start = earlier == before.end() ? ThreadFigures{} : earlier->second;
        total.wakeUps += figures.wakeUps - start.wakeUps;
        total.cpuNanoseconds += figures.cpuNanoseconds - start.cpuNanoseconds;
    }
    for (const auto& [tid, figures] : before) {
        if (!after.contains(tid)) {
            ++total.wakeUps;
            ++total.ended;
        }
    }
    return total;
}

std::optional<Rest> measure(Focus focus, Placement where)
{
    const QTemporaryDir data;
    int channel[2];
    if (!data.isValid() || pipe(channel) != 0)
        return std::nullopt;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        runApp(focus, where, data.path(), channel[1]);
    }
    close(channel[1]);
    char line[8] = {};
    pollfd readable{channel[0], POLLIN, 0};
    // A generous bound: seeding 10,000 entries and drawing them takes a loaded machine a while.
    const bool ready = poll(&readable, 1, 120'000) == 1 && read(channel[0], line, 6) == 6;
    close(channel[0]);
    std::optional<Rest> rest;
    if (ready) {
        std::this_thread::sleep_for(kRest);
        const auto start = std::chrono::steady_clock::now();
        const std::map<QString, ThreadFigures> before = sample(child);
        std::this_thread::sleep_for(kWindow);
        const std::map<QString, ThreadFigures> after = sample(child);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const ThreadFigures figures = between(before, after);
        rest = Rest{figures.wakeUps * 60 / seconds, figures.ended * 60 / seconds,
                    figures.cpuNanoseconds / (seconds * 1e9) * 100};
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return rest;
}

void report(const char* name, Focus focus, Placement where = Placement::Shown)
{
    const std::optional<Rest> rest = measure(focus, where);
    if (!rest) {
        std::printf("%-34s failed\n", name);
        return;
    }
    std::printf("%-34s %14.1f %8.0f %18.1f %12.4f %10.4f %12.4f\n", name, rest->wakeUpsPerMinute, kWakeUpsGoal,
                rest->endedPerMinute, rest->cpuPercent, kCpuGoalPercent, kReferenceCpuPercent);
}

} // namespace

int main()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("bench_idle needs an X server: the tray and the window are the host's own\n");
        return 1;
    }
    std::printf("%-34s %14s %8s %18s %12s %10s %12s\n", "app at rest on the vault", "wake-ups/min", "goal",
                "of them ends/min", "CPU %", "goal", "reference");
    report("focus on a button (no caret)", Focus::Button);
    report("focus in the search field", Focus::SearchField);
    report("authenticator, every code masked", Focus::AuthenticatorButton);
    report("window minimized", Focus::SearchField, Placement::Minimized);
    report("window closed to the tray", Focus::SearchField, Placement::ClosedToTray);
    return 0;
}
