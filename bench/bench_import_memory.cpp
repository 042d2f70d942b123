// What an import file of the largest size allowed costs the app, from the file chosen to the vault
// tab drawn with it: the file read as text and its passcode looked at on the thread pool, as the
// settings tab runs it, the merge prepared and the vault written there, into the SQLite store the
// app keeps, the rest taken in on the GUI thread, where the vault tab (made before, as the unlock
// makes it, and hidden behind the settings tab of the tab frame) takes the new vault; then the user
// clicks the vault tab, which is drawn and its search made ready. Each file is imported in a
// process of its own, since the peak resident size of a process only ever grows; the table gives
// the time, how far the peak grew over the process's size before the import, the longest time the
// GUI thread's event loop did not answer during the import (the goal: under 100 ms), and from the
// click on the vault tab: the longest such time (the goal: under 50 ms) and when the list's frame
// was on the screen. On an X server (scripts/bench starts one) a frame counts once the server has
// it, as the user sees it; without a display the tab frame is drawn offscreen.
//
// Files: 64 MiB of "[" (refused for its nesting), a flat export of that size (merged), a flat array
// of texts of that size (refused: no export is an array), and an export of one entry whose title
// is 60 MiB (merged).
#include "app/main_navigation.h"
#include "core/config/app_config.h"
#include "core/links/merge_password_service.h"
#include "core/tasks/background_work.h"
#include "core/vault/import_file_reader.h"
#include "core/vault/import_passcode_check.h"
#include "first_frame_probe.h"
#include "platform/linux/sqlite_key_value_store.h"
#include "platform/platform.h"
#include "platform_fixture.h"
#include "screens/vault/vault_page.h"
#include "ui/navigation/tab_navigation.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qint64 kFileBytes = ImportFileReader::kMaxBytes;

long peakKibibytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Writes `bytes` bytes: `head`, then `piece` as often as fits, then `tail`, padding the last piece
// with `padding`, a megabyte at a time so that this process stays small.
void writeFile(const QString& path, const QByteArray& head, const QByteArray& piece, const QByteArray& tail,
               char padding, qint64 bytes = kFileBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(head);
    qint64 left = bytes - head.size() - tail.size();
    QByteArray block;
    while (block.size() + piece.size() <= 1024 * 1024)
        block += piece;
    while (left >= block.size()) {
        file.write(block);
        left -= block.size();
    }
    while (left >= piece.size()) {
        file.write(piece);
        left -= piece.size();
    }
    file.write(QByteArray(left, padding));
    file.write(tail);
}

bool isVaultList(const QWidget& widget)
{
    return widget.parent() && widget.parent()->objectName() == QLatin1String("vaultList");
}

// Runs the event loop for that long.
void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Outcome
{
    QString result;
    qint64 milliseconds = 0;
    long growthKibibytes = 0;
    qint64 longestStallMilliseconds = 0;
    // From the click on the vault tab.
    qint64 tabStallMilliseconds = 0;
    double tabFrameMilliseconds = 0;
};

// The file as text, when it has no passcode to ask for.
struct ReadFile
{
    QString text;
    bool nothingToCheck = false;
};

Outcome import(const QString& path)
{
    PlatformFixture platform;
    platform.useVaultKey('k');
    // The store the app keeps, so that writing the vault and reading it back count as they do there.
    QTemporaryDir storeDirectory;
    Platform::setKeyValueStore(
        std::make_unique<SqliteKeyValueStore>(storeDirectory.filePath(QStringLiteral("store.sqlite"))));

    // The tab frame as the unlock leaves it, then the settings tab in front, from which the file is
    // imported.
    QWidget window;
    window.resize(1200, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* navigation = new MainNavigation;
    layout->addWidget(navigation);
    window.show();
    bool drawn = false;
    std::optional<FirstFrameProbe> vaultFrame;
    vaultFrame.emplace(isVaultList, [&drawn] { drawn = true; });
    auto* vaultTab = static_cast<VaultPage*>(navigation->tab(TabNavigation::kVault));
    while (!drawn || !vaultTab->search().isPrepared())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    navigation->onItemTapped(TabNavigation::kSettings);
    // The frame makes its other tabs once the user has left the keyboard and the mouse alone.
    settle(1500);

    const long before = peakKibibytes();
    QElapsedTimer timer;
    timer.start();

    // A timer that asks to run every millisecond notes the longest gap between its runs.
    qint64 longestStall = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
    ticker.start(1);

    QObject context;
    QEventLoop loop;
    QString result;
    BackgroundWork::run<ReadFile>(
        &context,
        [path] {
            ReadFile read{*ImportFileReader::read(path), false};
            read.nothingToCheck =
                ImportPasscodeCheck::inspect(read.text).verdict() == ImportPasscodeCheck::Verdict::NothingToCheck;
            return read;
        },
        [&](ReadFile read) {
            if (!read.nothingToCheck) {
                result = QStringLiteral("passcode check");
                loop.quit();
                return;
            }
            MergePasswordService::mergeInBackground(&context, std::move(read.text), [&](const QString& merged) {
                result = merged;
                loop.quit();
            });
        });
    loop.exec();
    const qint64 importMilliseconds = timer.elapsed();
    // What the merge's end leaves for later turns runs before the user clicks.
    settle(500);
    const qint64 importStall = std::max(longestStall, sinceTick.elapsed());

    // The user clicks the vault tab to see what came in: from the click, the longest stall until
    // the list's frame is on the screen, the search is ready and a moment has passed for what the
    // tab leaves for after its frame.
    QWidget* vaultItem = nullptr;
    for (QWidget* item : window.findChildren<QWidget*>(QStringLiteral("sidebarItemVault"))) {
        if (item->isVisible())
            vaultItem = item;
    }
    if (!vaultItem)
        std::abort();
    drawn = false;
    double frameMilliseconds = 0;
    QElapsedTimer sinceClick;
    vaultFrame.emplace(isVaultList, [&] {
        drawn = true;
        frameMilliseconds = double(sinceClick.nsecsElapsed()) / 1e6;
    });
    const QPointF centre = QRectF(vaultItem->rect()).center();
    const QPointF global = vaultItem->mapToGlobal(centre);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(vaultItem,
                                    new QMouseEvent(type, centre, global, Qt::LeftButton,
                                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                    Qt::NoModifier));
    sinceClick.start();
    longestStall = 0;
    sinceTick.restart();
    while (!drawn || !vaultTab->search().isPrepared())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle(300);
    longestStall = std::max(longestStall, sinceTick.elapsed());
    return Outcome{result, importMilliseconds, peakKibibytes() - before, importStall, longestStall, frameMilliseconds};
}

// Imports in a child process and prints the child's line.
void measure(const char* name, const QString& path)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        int argc = 1;
        char program[] = "bench_import_memory";
        char* argv[] = {program, nullptr};
        QApplication application(argc, argv);
        // The app's own style sheet, as the vault tab is drawn with it.
        AppTheme::lightTheme().applyTo(application);
        const Outcome outcome = import(path);
        std::printf("%-28s %-14s %8lld ms %8.1f MiB %6.2fx %10lld ms %13lld ms %10.1f ms\n", name,
                    qPrintable(outcome.result), static_cast<long long>(outcome.milliseconds),
                    outcome.growthKibibytes / 1024.0, outcome.growthKibibytes * 1024.0 / QFileInfo(path).size(),
                    static_cast<long long>(outcome.longestStallMilliseconds),
                    static_cast<long long>(outcome.tabStallMilliseconds), outcome.tabFrameMilliseconds);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("%-28s failed\n", name);
}

} // namespace

int main()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("APP_SECRET"), QStringLiteral("bench-app-secret-0123456789abcdef"));
    AppConfig::initialize({}, environment);

    QTemporaryDir directory;
    const QString deep = directory.filePath(QStringLiteral("deep.json"));
    const QString flatExport = directory.filePath(QStringLiteral("flat-export.json"));
    const QString flatArray = directory.filePath(QStringLiteral("flat-array.json"));
    const QString longTitle = directory.filePath(QStringLiteral("long-title.json"));
    writeFile(deep, {}, "[", {}, '[');
    writeFile(flatExport,
              R"({"app":{"name":"Brenmoor","version":"1","fingerprint":"","encryptedPassCode":""},"data":{"A":[)",
              R"({"title":"site","password":"","description":"an account of this size, with its notes"},)",
              R"({"title":"last","password":""}]}})", ' ');
    writeFile(flatArray, "[", R"("a text of a flat array, as long as a line of notes is",)", R"("last"])", ' ');
    const QByteArray titleHead =
        R"({"app":{"name":"Brenmoor","version":"1","fingerprint":"","encryptedPassCode":""},"data":{"A":[{"title":")";
    const QByteArray titleTail = R"(","password":""}]}})";
    writeFile(longTitle, titleHead, "a title as long as a file ", titleTail, ' ',
              60 * 1024 * 1024 + titleHead.size() + titleTail.size());

    std::printf("%-28s %-14s %11s %12s %7s %13s %16s %13s\n", "import file (64 MiB)", "result", "time", "peak growth",
                "x size", "stall (<100)", "tab stall (<50)", "tab frame");
    measure("nothing but [", deep);
    measure("flat export", flatExport);
    measure("flat array of texts", flatArray);
    measure("one title of 60 MiB", longTitle);
    return 0;
}
