/*
 * Checks AutoStartService against a real LaunchAtStartupHandler that writes and removes an
 * autostart entry inside a temporary config directory. The test answers the launch_at_startup
 * MethodChannel itself, forwarding each call to that handler and recording the method name in
 * m_hostCalls. init builds a fresh directory, platform fixture, handler and channel for every
 * case, and cleanup destroys them in reverse order. The helpers turn the service's callback-style
 * initialize and setEnabled into blocking waits. After each call a case compares the stored
 * key-value choice, whether the entry file exists, the enabledChanged signal and which host calls
 * were made.
 */
#include "autostart_entry.h"
#include "core/desktop/auto_start_service.h"
#include "launch_at_startup_handler.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

namespace test_auto_start_service {

namespace {

// Key the service keeps its choice under; the cases write and read it directly in the fixture's
// key-value store.
const QString kStoredChoiceKey = QStringLiteral("auto_start_enabled");

} // namespace

// The service against the host's real launch_at_startup handler and an autostart folder of its
// own, so each case shows what ends up on disk.
class TestAutoStartService : public QObject
{
    Q_OBJECT

private:
    // Owns the autostart folder; it is reset last in cleanup because the handler's entry path
    // points into it.
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<PlatformFixture> m_platform;
    std::unique_ptr<LaunchAtStartupHandler> m_handler;
    // Host side of the launch_at_startup channel; resetting it leaves the service's calls
    // unanswered.
    std::unique_ptr<MethodChannel> m_host;
    // Method names the host received, in order; cases clear it to count only the calls made by the
    // step under test.
    QStringList m_hostCalls;

    // The entry the handler writes and removes; whether this file exists is the system state each
    // case checks.
    QString entryPath() const { return m_config->filePath(QStringLiteral("autostart/quillbox.desktop")); }

    void answerChannel()
    {
        m_host = std::make_unique<MethodChannel>(LaunchAtStartupHandler::channelName());
        // Calls are recorded first and then passed to the real handler, so the disk reflects
        // exactly what the service asked for.
        m_host->setMethodCallHandler([this](const MethodCall& call) {
            m_hostCalls << call.method;
            return m_handler->handle(call);
        });
    }

    // A regular file where the autostart folder belongs: nothing can be written there.
    bool blockAutostartFolder() const
    {
        // Opening a path with WriteOnly creates it as a regular file, so the handler cannot create
        // an autostart directory there; the result is false if even that file could not be made,
        // and callers verify it.
        QFile blocker(m_config->filePath(QStringLiteral("autostart")));
        return blocker.open(QIODevice::WriteOnly);
    }

    static void initialize(AutoStartService& service)
    {
        // The completion callback sets done, and QTRY_VERIFY runs the event loop until it is set
        // or the wait times out and fails the case.
        bool done = false;
        service.initialize({nullptr, [&done] { done = true; }});
        QTRY_VERIFY(done);
    }

    static std::optional<bool> setEnabled(AutoStartService& service, bool wanted)
    {
        // If the callback never fires, qWaitFor gives up after its default timeout and nullopt is
        // returned, so the caller's comparison fails instead of hanging.
        std::optional<bool> answer;
        service.setEnabled(wanted, {nullptr, [&answer](bool result) { answer = result; }});
        if (!QTest::qWaitFor([&answer] { return answer.has_value(); }))
            return std::nullopt;
        return answer;
    }

private slots:
    void init()
    {
        // A new temporary directory per case, so an entry written by one case never shows up in
        // the next.
        m_config = std::make_unique<QTemporaryDir>();
        QVERIFY(m_config->isValid());
        m_platform = std::make_unique<PlatformFixture>();
        m_handler =
            std::make_unique<LaunchAtStartupHandler>(AutostartEntry(entryPath(), QStringLiteral("/usr/bin/quillbox")));
        m_hostCalls.clear();
        // The channel is answered only after the handler exists, because the channel's handler
        // dereferences m_handler.
        answerChannel();
    }

    void cleanup()
    {
        // The channel goes first because its handler uses m_handler; the directory goes last
        // because everything else points into it.
        m_host.reset();
        m_handler.reset();
        m_platform.reset();
        m_config.reset();
    }

    // stored empty means the key is absent, unreadableStore makes reads fail, entryBefore writes
    // the entry beforehand, and expected is both enabled() and whether the entry exists
    // afterwards; in the last row true is stored but cannot be read, so the entry is removed and
    // enabled() stays false.
    void initializeBringsTheSystemToTheStoredChoice_data()
    {
        QTest::addColumn<std::optional<bool>>("stored");
        QTest::addColumn<bool>("unreadableStore");
        QTest::addColumn<bool>("entryBefore");
        QTest::addColumn<bool>("expected");

        QTest::newRow("nothing stored, entry present: removed") << std::optional<bool>() << false << true << false;
        QTest::newRow("nothing stored, no entry") << std::optional<bool>() << false << false << false;
        QTest::newRow("stored true, no entry: written") << std::optional<bool>(true) << false << false << true;
        QTest::newRow("stored true, entry present") << std::optional<bool>(true) << false << true << true;
        QTest::newRow("stored false, entry present: removed") << std::optional<bool>(false) << false << true << false;
        QTest::newRow("unreadable store counts as false") << std::optional<bool>(true) << true << true << false;
    }

    void initializeBringsTheSystemToTheStoredChoice()
    {
        QFETCH(std::optional<bool>, stored);
        QFETCH(bool, unreadableStore);
        QFETCH(bool, entryBefore);
        QFETCH(bool, expected);
        // The key is written only when the row stores a value; an empty optional leaves it absent.
        if (stored)
            m_platform->keyValueStore().setBool(kStoredChoiceKey, *stored);
        // Failing reads are switched on after the write, so the value really exists but the
        // service cannot see it.
        m_platform->keyValueStore().setFailingReads(unreadableStore);
        if (entryBefore)
            AutostartEntry(entryPath(), QStringLiteral("/usr/bin/quillbox")).setEnabled(true);
        if (unreadableStore)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                                   "^AutoStartService failed to read stored preference: ")));

        AutoStartService service;
        // The spy is attached before initialize so a change made during initialization is caught.
        QSignalSpy notices(&service, &AutoStartService::enabledChanged);
        initialize(service);

        QVERIFY(service.isInitialized());
        QCOMPARE(service.enabled(), expected);
        QCOMPARE(QFile::exists(entryPath()), expected);
        // The listeners hear of a change from the initial false only.
        QCOMPARE(notices.isEmpty(), !expected);
        // Reads are restored so the store can be checked: initialization left the stored value
        // untouched, even in the row where it could not read it.
        m_platform->keyValueStore().setFailingReads(false);
        QCOMPARE(m_platform->keyValueStore().boolean(kStoredChoiceKey), stored);
    }

    // Both rows keep true stored while no entry can be made; the second row also removes the host,
    // so the channel call itself fails.
    void initializeKeepsTheStoredChoiceWhenTheSystemCannotFollow_data()
    {
        QTest::addColumn<bool>("hostAnswers");

        QTest::newRow("unwritable autostart folder") << true;
        QTest::newRow("host does not answer the channel") << false;
    }

    void initializeKeepsTheStoredChoiceWhenTheSystemCannotFollow()
    {
        QFETCH(bool, hostAnswers);
        m_platform->keyValueStore().setBool(kStoredChoiceKey, true);
        // Blocked before the service exists, so its first attempt to write the entry already
        // fails.
        QVERIFY(blockAutostartFolder());
        if (!hostAnswers)
            m_host.reset();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^AutoStartService OS sync failed during init: ")));

        AutoStartService service;
        initialize(service);

        QVERIFY(service.isInitialized());
        // The stored true still decides enabled(), although the entry could not be written and the
        // warning was logged.
        QVERIFY(service.enabled());
        QVERIFY(!QFile::exists(entryPath()));
    }

    // The first initialize finds nothing stored and settles on false; true is then stored and the
    // host log cleared, so the second initialize is shown to make no call and change nothing.
    void initializeRunsOncePerProcess()
    {
        AutoStartService service;
        initialize(service);
        m_platform->keyValueStore().setBool(kStoredChoiceKey, true);
        m_hostCalls.clear();

        initialize(service);

        QVERIFY(!service.enabled());
        QVERIFY(m_hostCalls.isEmpty());
        QVERIFY(!QFile::exists(entryPath()));
    }

    // Before initialize, setEnabled answers false and leaves everything alone: no signal, no host
    // call, no stored key and no entry.
    void setBeforeInitializeChangesNothing()
    {
        AutoStartService service;
        QSignalSpy notices(&service, &AutoStartService::enabledChanged);

        QCOMPARE(setEnabled(service, true), std::optional<bool>(false));

        QVERIFY(!service.enabled());
        QVERIFY(notices.isEmpty());
        QVERIFY(m_hostCalls.isEmpty());
        QVERIFY(!m_platform->keyValueStore().contains(kStoredChoiceKey));
        QVERIFY(!QFile::exists(entryPath()));
    }

    // Turns auto-start on, repeats the request while it is already on, then turns it off, checking
    // the entry, the store and the signal after each step.
    void setEnabledChangesTheSystemAndStoresTheChoice()
    {
        AutoStartService service;
        initialize(service);
        QSignalSpy notices(&service, &AutoStartService::enabledChanged);

        QCOMPARE(setEnabled(service, true), std::optional<bool>(true));
        QVERIFY(service.enabled());
        QVERIFY(QFile::exists(entryPath()));
        QCOMPARE(m_platform->keyValueStore().boolean(kStoredChoiceKey), std::optional<bool>(true));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toBool(), true);

        // Already on: the host is only asked, the choice stored again, and nobody is told.
        m_hostCalls.clear();
        // The key is removed first, so finding it again proves the repeated call wrote the store
        // anew.
        m_platform->keyValueStore().remove(kStoredChoiceKey);
        QCOMPARE(setEnabled(service, true), std::optional<bool>(true));
        QCOMPARE(m_hostCalls, QStringList{QStringLiteral("launchAtStartupIsEnabled")});
        QCOMPARE(m_platform->keyValueStore().boolean(kStoredChoiceKey), std::optional<bool>(true));
        QCOMPARE(notices.size(), 1);

        // The answer reports whether the call succeeded, not the new state: it is true while
        // enabled() turns false.
        QCOMPARE(setEnabled(service, false), std::optional<bool>(true));
        QVERIFY(!service.enabled());
        QVERIFY(!QFile::exists(entryPath()));
        QCOMPARE(m_platform->keyValueStore().boolean(kStoredChoiceKey), std::optional<bool>(false));
    }

    // Each row makes exactly one of the two steps fail: writing the entry or writing the store.
    void failedSetChangesNothing_data()
    {
        QTest::addColumn<bool>("unwritableFolder");
        QTest::addColumn<bool>("failingStore");

        QTest::newRow("unwritable autostart folder") << true << false;
        QTest::newRow("store cannot be written") << false << true;
    }

    void failedSetChangesNothing()
    {
        QFETCH(bool, unwritableFolder);
        QFETCH(bool, failingStore);
        AutoStartService service;
        initialize(service);
        QSignalSpy notices(&service, &AutoStartService::enabledChanged);
        if (unwritableFolder)
            QVERIFY(blockAutostartFolder());
        // For the folder row this passes false, so the store stays writable and only the entry
        // write can fail.
        m_platform->keyValueStore().setFailingWrites(failingStore);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AutoStartService.setEnabled failed: ")));

        // Either failure makes setEnabled answer false and logs the warning expected above; the
        // enabled state, the signal and the stored key stay as they were.
        QCOMPARE(setEnabled(service, true), std::optional<bool>(false));

        QVERIFY(!service.enabled());
        QVERIFY(notices.isEmpty());
        QVERIFY(!m_platform->keyValueStore().contains(kStoredChoiceKey));
    }
};

} // namespace test_auto_start_service

QUILLBOX_TEST_GUILESS_MAIN(test_auto_start_service::TestAutoStartService)
#include "test_auto_start_service.moc"
