// What an import file of the largest size allowed costs on its way into the store, run as the
// settings tab runs it: the file read as text and its passcode looked at on the thread pool, the
// merge prepared and the vault written there, into the SQLite store the app keeps, and the rest
// taken in on the GUI thread. Each file is imported in a process of its own, since the peak
// resident size of a process only ever grows; the table gives the time, how far the peak grew over
// the process's size before the import, and the longest time the GUI thread's event loop did not
// answer meanwhile (the goal: under 100 ms).
//
// Files: 64 MiB of "[" (refused for its nesting), a flat export of that size (merged), and a flat
// array of texts of that size (refused: no export is an array).
#include "core/config/app_config.h"
#include "core/links/merge_password_service.h"
#include "core/tasks/background_work.h"
#include "core/vault/import_file_reader.h"
#include "core/vault/import_passcode_check.h"
#include "platform/linux/sqlite_key_value_store.h"
#include "platform/platform.h"
#include "platform_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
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

// Writes `kFileBytes` bytes: `head`, then `piece` as often as fits, then `tail`, padding the last
// piece with `padding`, a megabyte at a time so that this process stays small.
void writeFile(const QString& path, const QByteArray& head, const QByteArray& piece, const QByteArray& tail,
               char padding)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(head);
    qint64 left = kFileBytes - head.size() - tail.size();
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

struct Outcome
{
    QString result;
    qint64 milliseconds = 0;
    long growthKibibytes = 0;
    qint64 longestStallMilliseconds = 0;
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
    longestStall = std::max(longestStall, sinceTick.elapsed());
    return Outcome{result, timer.elapsed(), peakKibibytes() - before, longestStall};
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
        QCoreApplication application(argc, argv);
        const Outcome outcome = import(path);
        std::printf("%-28s %-14s %8lld ms %8.1f MiB %6.2fx %10lld ms\n", name, qPrintable(outcome.result),
                    static_cast<long long>(outcome.milliseconds), outcome.growthKibibytes / 1024.0,
                    outcome.growthKibibytes * 1024.0 / kFileBytes,
                    static_cast<long long>(outcome.longestStallMilliseconds));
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
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("APP_SECRET"), QStringLiteral("bench-app-secret-0123456789abcdef"));
    AppConfig::initialize({}, environment);

    QTemporaryDir directory;
    const QString deep = directory.filePath(QStringLiteral("deep.json"));
    const QString flatExport = directory.filePath(QStringLiteral("flat-export.json"));
    const QString flatArray = directory.filePath(QStringLiteral("flat-array.json"));
    writeFile(deep, {}, "[", {}, '[');
    writeFile(flatExport,
              R"({"app":{"name":"Brenmoor","version":"1","fingerprint":"","encryptedPassCode":""},"data":{"A":[)",
              R"({"title":"site","password":"","description":"an account of this size, with its notes"},)",
              R"({"title":"last","password":""}]}})", ' ');
    writeFile(flatArray, "[", R"("a text of a flat array, as long as a line of notes is",)", R"("last"])", ' ');

    std::printf("%-28s %-14s %11s %12s %7s %13s\n", "64 MiB import file", "result", "time", "peak growth", "x size",
                "longest stall");
    measure("nothing but [", deep);
    measure("flat export", flatExport);
    measure("flat array of texts", flatArray);
    return 0;
}
