// The first frames. A new process on the offscreen platform, from its start to the vault tab's
// first painted frame over 10,000 entries, when no lock is due; the reference is a process that
// shows a bare Qt window. And inside one process, the unlock: from the tab frame's creation to the
// vault's first painted frame, with 0, 500 and 2,000 authenticator accounts. All in wall-clock
// time, as the user waits for the frame; the CPU time the frame took beside it, as a counter,
// which a loaded machine stretches less.
#include "app/main_navigation.h"
#include "app/startup_sequence.h"
#include "core/settings/settings_storage.h"
#include "first_frame_probe.h"
#include "platform_fixture.h"
#include "seeded_stores.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>

namespace {

const char kBareWindow[] = "--bare-window";
const char kAppWindow[] = "--app-window";
constexpr char kVaultKeyFill = 'k';

void withoutAutoLock()
{
    const SettingsVO defaults = SettingsVO::defaults();
    SettingsStorage::save(defaults.copyWith({.security = defaults.security().copyWith({.autoLock = false})}));
}

bool isVaultList(const QWidget& widget)
{
    return widget.parent() && widget.parent()->objectName() == QLatin1String("vaultList");
}

// The child's side: show the window, say so on standard output at the end of its first frame, and
// end at once.
int showFirstFrame(int argc, char** argv)
{
    QApplication application(argc, argv);
    const bool bare = qstrcmp(argv[1], kBareWindow) == 0;
    QMainWindow window;
    window.resize(1200, 800);
    const FirstFrameProbe probe(
        [bare, &window](const QWidget& widget) { return bare ? &widget == &window : isVaultList(widget); },
        [] {
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            std::_Exit(0);
        });
    std::optional<PlatformFixture> platform;
    if (bare) {
        window.show();
    } else {
        platform.emplace();
        platform->useVaultKey(kVaultKeyFill);
        withoutAutoLock();
        QFile vault(QString::fromLocal8Bit(argv[2]));
        if (!vault.open(QIODevice::ReadOnly))
            return 1;
        platform->keyValueStore().setString(QStringLiteral("vault_categories"), QString::fromUtf8(vault.readAll()));
        StartupSequence sequence({QString::fromLocal8Bit(argv[0])}, {});
        if (sequence.run(window))
            return 1;
    }
    return QApplication::exec();
}

double cpuMilliseconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double childCpuMilliseconds()
{
    return cpuMilliseconds(RUSAGE_CHILDREN);
}

double processCpuMilliseconds()
{
    return cpuMilliseconds(RUSAGE_SELF);
}

void startProcess(benchmark::State& state, const QStringList& arguments)
{
    double cpu = 0;
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        const double cpuBefore = childCpuMilliseconds();
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), arguments);
        // A generous bound: a loaded machine stretches the wall-clock time many times over.
        while (!child.canReadLine() && child.waitForReadyRead(60'000)) {
        }
        const qint64 elapsed = clock.nsecsElapsed();
        if (!child.readLine().startsWith("painted")) {
            state.SkipWithError("the child showed no frame");
            break;
        }
        state.SetIterationTime(double(elapsed) / 1e9);
        child.waitForFinished();
        cpu += childCpuMilliseconds() - cpuBefore;
    }
    state.counters["childCpuMs"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

void BM_StartToBareWindowFirstFrame(benchmark::State& state)
{
    startProcess(state, {QLatin1String(kBareWindow)});
}
BENCHMARK(BM_StartToBareWindowFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_StartToVaultFirstFrame(benchmark::State& state)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("vault.json"));
    {
        PlatformFixture platform;
        platform.useVaultKey(kVaultKeyFill);
        QFile vault(path);
        if (!vault.open(QIODevice::WriteOnly) || vault.write(SeededStores::largeVault().toUtf8()) < 0) {
            state.SkipWithError("the vault could not be written");
            return;
        }
    }
    startProcess(state, {QLatin1String(kAppWindow), path});
}
BENCHMARK(BM_StartToVaultFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_UnlockToVaultFirstFrame(benchmark::State& state)
{
    PlatformFixture platform;
    platform.useVaultKey(kVaultKeyFill);
    platform.keyValueStore().setString(QStringLiteral("vault_categories"), SeededStores::largeVault());
    SeededStores::addAccounts(int(state.range(0)));
    double cpu = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(1200, 800);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        bool painted = false;
        const FirstFrameProbe probe(isVaultList, [&painted] { painted = true; });
        const double cpuBefore = processCpuMilliseconds();
        QElapsedTimer clock;
        clock.start();
        layout->addWidget(new MainNavigation);
        window.show();
        while (!painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        cpu += processCpuMilliseconds() - cpuBefore;
    }
    state.counters["cpuMs"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UnlockToVaultFirstFrame)
    ->ArgName("accounts")
    ->Arg(0)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (qstrcmp(argv[1], kBareWindow) == 0 || qstrcmp(argv[1], kAppWindow) == 0))
        return showFirstFrame(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    AppTheme::lightTheme().applyTo(application);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
