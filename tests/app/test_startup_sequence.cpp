/*
 * Tests the start-up sequence, which runs named steps in a fixed order and then puts the app into
 * a window. Its four service steps are callbacks passed in by the tests, and it reports the first
 * failing step. StartupSequence takes the command-line arguments and those callbacks. run(window)
 * returns an empty optional on success and otherwise a Failure holding the step name and error
 * text, which StartupErrorMessage turns into a message box. A PlatformFixture counts store writes
 * and can make reads fail, and private helpers write broken store files that the key-value store
 * must refuse.
 */
#include "app/app_entry.h"
#include "app/my_app.h"
#include "app/startup_error_message.h"
#include "app/startup_sequence.h"
#include "core/config/app_config.h"
#include "core/device/mobile_uuid_service.h"
#include "log_capture.h"
#include "platform/linux/sqlite_key_value_store.h"
#include "platform/platform_error.h"
#include "platform_fixture.h"
#include "store_write_lock.h"
#include "test_program.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>

namespace test_startup_sequence {

using namespace Qt::Literals::StringLiterals;

class TestStartupSequence : public QObject
{
    Q_OBJECT

private slots:
    // Clears the cached device identifier so each test reads the secure store anew; without this,
    // rows that make secure-store reads fail could pass on an earlier test's cached value.
    void init()
    {
        qputenv("LANGUAGE", "en_US");
        MobileUuidService::clearCache();
    }

    void namesEveryStepInOrder()
    {
        // Four no-op callbacks fill the service slots; with an empty list only the first three
        // built-in steps remain, as the size check below shows.
        const auto nothing = [] {};
        const StartupSequence withServices({}, {nothing, nothing, nothing, nothing});
        QStringList names;
        for (const StartupSequence::Step& step : withServices.steps())
            names << step.name;
        QCOMPARE(names, QStringList({u"AppConfig::initialize"_s, u"MobileUuidService::ensureInitialized"_s,
                                     u"loadSavedAppLocale"_s, u"AutoStartService::initialize"_s,
                                     u"DesktopShellService::initialize"_s,
                                     u"CrashReportService::migrateLegacyDefaultOn"_s, u"CrashReportService::start"_s}));

        const StartupSequence withoutServices({}, {});
        QCOMPARE(withoutServices.steps().size(), std::size_t(3));
    }

    // A user who starts the app from a terminal sees none of its diagnostics: they go to the
    // app's own categories, off unless switched on.
    void theStartUpPrintsNothingOnTheDefaultCategory()
    {
        PlatformFixture platform;
        QMainWindow window;
        // Collects the app's log lines with their categories, so lines printed on the default
        // category can be filtered out below.
        LogCapture capture;

        QVERIFY(QuillboxApp::start(window));
        // start returns true on success; the short wait lets queued start-up work log before the
        // capture is read.
        QTest::qWait(50);

        const QStringList printed =
            capture.categorizedOwnLines().filter(QRegularExpression(QStringLiteral("^default: ")));
        QVERIFY2(printed.isEmpty(), qPrintable(printed.join(u'\n')));
    }

    void runsEachStepAfterTheOneBeforeAndThenStartsTheApp()
    {
        PlatformFixture platform;
        platform.keyValueStore().setString(QStringLiteral("app_locale"), QStringLiteral("de"));
        QStringList ran;
        // The service steps see what the steps before them left behind.
        const auto record = [&ran, &platform](const QString& name) {
            return [&ran, &platform, name] {
                QCOMPARE(AppConfig::serverBaseUrl(), QStringLiteral("https://users.example.test"));
                QVERIFY(platform.secureStore().read(QStringLiteral("mobile_app_uuid")).has_value());
                ran << name;
            };
        };
        // The first argument is the program name and the second the server option that the config
        // step reads; the four callbacks fill the service slots in order.
        StartupSequence sequence(
            {QStringLiteral("quillbox"), QStringLiteral("--server-url=https://users.example.test")},
            {record(QStringLiteral("autoStart")), record(QStringLiteral("desktopShell")),
             record(QStringLiteral("crashMigration")), record(QStringLiteral("crashStart"))});
        QMainWindow window;

        // An empty optional means success: the window then holds a visible MyApp whose chosen and
        // current locale come from the saved "de".
        QVERIFY(!sequence.run(window).has_value());

        QCOMPARE(ran, QStringList({u"autoStart"_s, u"desktopShell"_s, u"crashMigration"_s, u"crashStart"_s}));
        auto* app = qobject_cast<MyApp*>(window.centralWidget());
        QVERIFY(app);
        QVERIFY(window.isVisible());
        QCOMPARE(app->chosenLocale(), std::optional<AppLocale>(AppLocale(QStringLiteral("de"))));
        QCOMPARE(app->currentLocale(), AppLocale(QStringLiteral("de")));
    }

    // Each row names what is made to fail and the step the failure must be reported at.
    void aFailingStepEndsTheStartUpBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("failedStep");
        QTest::newRow("keyring refuses the device identifier") << "secure store"
                                                               << "MobileUuidService::ensureInitialized";
        QTest::newRow("key-value store unreadable") << "key-value store"
                                                    << "loadSavedAppLocale";
        QTest::newRow("window set-up") << "window"
                                       << "DesktopShellService::initialize";
    }

    void aFailingStepEndsTheStartUpBeforeAnythingIsWritten()
    {
        QFETCH(QString, failure);
        QFETCH(QString, failedStep);
        PlatformFixture platform;
        if (failure == QLatin1String("secure store"))
            platform.secureStore().setFailingReads(true);
        if (failure == QLatin1String("key-value store"))
            platform.keyValueStore().setFailingReads(true);
        bool crashReportsStarted = false;
        // Empty braces leave a slot without a callback; the second slot, the desktop shell step,
        // throws for the window row, and the last records whether crash reports were started.
        StartupSequence sequence({}, {{},
                                      [failure] {
                                          if (failure == QLatin1String("window"))
                                              throw PlatformError("window manager not ready");
                                          if (failure == QLatin1String("no data directory"))
                                              throw PlatformError("no data directory (test)",
                                                                  PlatformError::Cause::StoreUnavailable);
                                      },
                                      {},
                                      [&crashReportsStarted] { crashReportsStarted = true; }});
        QMainWindow window;
        // The warning naming the failed step must appear, or the test fails.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^StartupSequence failed at ") + failedStep));

        const std::optional<StartupSequence::Failure> result = sequence.run(window);

        QVERIFY(result.has_value());
        QCOMPARE(result->step, failedStep);
        QVERIFY(!result->error.isEmpty());
        // On failure later steps are skipped, the window stays empty and hidden, and nothing is
        // written to the key-value store. The secure store is written once, for the device
        // identifier, only when its reads did not fail.
        QVERIFY(!crashReportsStarted);
        QVERIFY(!window.centralWidget());
        QVERIFY(!window.isVisible());
        QCOMPARE(platform.keyValueStore().writeCount(), 0);
        QCOMPARE(platform.secureStore().writeCount(), failure == QLatin1String("secure store") ? 0 : 1);
    }

    void withoutADisplayAFailedStartUpEndsAtOnce()
    {
        PlatformFixture platform;
        // Failing secure-store reads stop the sequence at the device identifier step.
        platform.secureStore().setFailingReads(true);
        QMainWindow window;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^StartupSequence failed at ")));

        // start returns false, leaves the window empty and leaves no visible start-up message box
        // open.
        QVERIFY(!QuillboxApp::start(window));

        QVERIFY(!window.centralWidget());
        QVERIFY(!findStartupMessage());
        QCOMPARE(platform.keyValueStore().writeCount(), 0);
    }

    // The user reads what is wrong and what to do in their language; what the facility said, with
    // the names of its keys and files, stays in the log.
    void theStartUpErrorSaysWhatToDo_data()
    {
        // Each row gives the language, what fails, text fragments the message must contain,
        // fragments it must not contain, and the expected layout direction.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<Qt::LayoutDirection>("direction");

        // Rows about a locked secure store expect both keyring program names in the message.
        const QStringList keyrings = {u"GNOME Keyring"_s, u"KWallet"_s};
        QTest::newRow("locked keyring") << u"en_US"_s << u"secure store"_s << keyrings + QStringList{u"locked"_s}
                                        << QStringList{u"mobile_app_uuid"_s, u"(test)"_s} << Qt::LeftToRight;
        QTest::newRow("locked keyring, Arabic")
            << u"ar"_s << u"secure store"_s << keyrings + QStringList{u"مقفلة"_s}
            << QStringList{u"mobile_app_uuid"_s, u"(test)"_s, u"locked"_s} << Qt::RightToLeft;
        QTest::newRow("damaged store") << u"en_US"_s << u"damaged store"_s
                                       << QStringList{u"damaged"_s, u"backup"_s, kDamagedStoreName}
                                       << QStringList{u"settings store"_s, u"quick_check"_s} << Qt::LeftToRight;
        QTest::newRow("store of another app, German")
            << u"de"_s << u"foreign store"_s << QStringList{u"beschädigt"_s, kDamagedStoreName}
            << QStringList{u"settings store"_s, u"Quillbox"_s} << Qt::LeftToRight;
        // Another program holds the store's write lock while a store from before revisions needs it
        // once: what the user reads names the other program, never a failing disk.
        QTest::newRow("busy store") << u"en_US"_s << u"busy store"_s
                                    << QStringList{u"Another program is using"_s, kDamagedStoreName}
                                    << QStringList{u"disk"_s, u"locked"_s} << Qt::LeftToRight;
        QTest::newRow("busy store, Arabic")
            << u"ar"_s << u"busy store"_s << QStringList{u"برنامج آخر يستخدم"_s, kDamagedStoreName}
            << QStringList{u"القرص"_s, u"locked"_s} << Qt::RightToLeft;
        QTest::newRow("store that knows no file")
            << u"en_US"_s << u"no data directory"_s << QStringList{u"Error: no data directory (test)"_s}
            << QStringList() << Qt::LeftToRight;
        QTest::newRow("failure nobody classified")
            << u"en_US"_s << u"window"_s << QStringList{u"Error: window manager not ready"_s} << QStringList()
            << Qt::LeftToRight;
    }

    void theStartUpErrorSaysWhatToDo()
    {
        QFETCH(QString, language);
        QFETCH(QString, failure);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        QFETCH(Qt::LayoutDirection, direction);
        // Set before the sequence runs so the message is written in the row's language.
        qputenv("LANGUAGE", language.toUtf8());
        PlatformFixture platform;
        platform.secureStore().setFailingReads(failure == QLatin1String("secure store"));
        QTemporaryDir directory;
        // The store file lives in a temporary directory that is removed when the test ends.
        const QString storePath = directory.filePath(kDamagedStoreName);
        writeStoreFile(storePath, failure);
        // For the busy row a write lock on the store path is held for the whole test, so opening
        // the store finds the lock taken.
        const std::optional<StoreWriteLock> otherProgram =
            failure == QLatin1String("busy store") ? std::make_optional<StoreWriteLock>(storePath) : std::nullopt;
        // The only callback, in the first service slot, throws for the window and data directory
        // rows; otherwise it opens the key-value store on the prepared file, which is expected to
        // fail there. It is skipped for the secure store row, which fails earlier at the device
        // identifier step.
        StartupSequence sequence({}, {[&storePath, &failure] {
                                          if (failure == QLatin1String("window"))
                                              throw PlatformError("window manager not ready");
                                          if (failure == QLatin1String("no data directory"))
                                              throw PlatformError("no data directory (test)",
                                                                  PlatformError::Cause::StoreUnavailable);
                                          if (failure != QLatin1String("secure store")) {
                                              const SqliteKeyValueStore store(storePath);
                                          }
                                      },
                                      {},
                                      {},
                                      {}});
        QMainWindow window;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^StartupSequence failed at ")));
        const std::optional<StartupSequence::Failure> result = sequence.run(window);
        QVERIFY(result.has_value());

        // open returns the box; its text and direction are read and the box deleted before the
        // checks, so a failing check leaves no window behind.
        QMessageBox* box = StartupErrorMessage::open(*result);
        const QString text = box->text();
        const Qt::LayoutDirection shownDirection = box->layoutDirection();
        delete box;
        for (const QString& fragment : shown)
            QVERIFY2(text.contains(fragment), qPrintable(u"lacks "_s + fragment + u": "_s + text));
        for (const QString& fragment : hidden)
            QVERIFY2(!text.contains(fragment), qPrintable(u"shows "_s + fragment + u": "_s + text));
        QCOMPARE(shownDirection, direction);
    }

    void theStartUpErrorIsShownAndClosingItEndsTheProcessWithAFailureStatus()
    {
        // A failure with no classified cause shows just the error text after "Error: ".
        const StartupSequence::Failure failure = StartupSequence::Failure::of(
            u"DesktopShellService::initialize"_s, PlatformError("window manager not ready"));
        QMessageBox* box = StartupErrorMessage::open(failure);

        QVERIFY(box->isVisible());
        QCOMPARE(box->windowTitle(), QStringLiteral("Orvella Local"));
        QCOMPARE(box->text(), QStringLiteral("Error: window manager not ready"));
        QCOMPARE(findStartupMessage(), box);
        // The click is queued with the box as context, so it runs once the event loop below
        // starts; without it exec would wait for a user.
        QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
        // Closing the box must end the event loop with the start-up error exit status.
        QCOMPARE(QCoreApplication::exec(), StartupErrorMessage::kExitStatus);
    }

private:
    // The store file name that the message for a damaged, foreign or busy store must mention.
    static inline const QString kDamagedStoreName = QStringLiteral("damaged-store.sqlite3");

    // A file where the store expects its own: garbage, an SQLite database of another program, or a
    // store of an earlier version.
    static void writeStoreFile(const QString& path, const QString& failure)
    {
        // 8192 bytes of one repeated byte, which is not an SQLite file, so the store cannot open
        // it.
        if (failure == QLatin1String("damaged store")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, '\x5a'));
        }
        // A store as the version before revisions left it.
        if (failure == QLatin1String("busy store"))
            writeDatabase(path, "PRAGMA journal_mode=WAL;"
                                "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
        // A valid SQLite database whose only table is not one the store uses.
        if (failure == QLatin1String("foreign store"))
            writeDatabase(path, "CREATE TABLE photos (id INTEGER)");
    }

    // The QCOMPARE checks here return from this helper only; the calling test keeps running but is
    // already marked as failed.
    static void writeDatabase(const QString& path, const char* statements)
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    static QMessageBox* findStartupMessage()
    {
        // Returns the first visible top-level widget named startupErrorMessage as a message box,
        // or null when there is none.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("startupErrorMessage") && window->isVisible())
                return qobject_cast<QMessageBox*>(window);
        }
        return nullptr;
    }
};

} // namespace test_startup_sequence

// The moc include is needed because the Q_OBJECT class is defined in this source file.
QUILLBOX_TEST_MAIN(test_startup_sequence::TestStartupSequence)
#include "test_startup_sequence.moc"
