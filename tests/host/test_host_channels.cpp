/*
 * Tests the app's two host channels: the launch-at-startup channel, which writes, reads and
 * removes an autostart desktop entry, and the desktop shell channel, whose presentQuickSearch
 * brings the main window back. Before each test, init points XDG_CONFIG_HOME at a fresh temporary
 * folder, so entryPath and AutostartEntry::forCurrentUser both land there and no real user setting
 * is touched. Round trips go through call, which sends from a channel object of its own and
 * expects the answer from the handler set on another object of the same name. Other tests call
 * LaunchAtStartupHandler::handle directly or test AutostartEntry on its own.
 */
#include "autostart_entry.h"
#include "desktop_shell_handler.h"
#include "launch_at_startup_handler.h"
#include "main_host_window.h"
#include "test_program.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace test_host_channels {

namespace {

// The setEnabled method finds its value under the key "setEnabledValue"; passing text or a number
// here is how the malformed-argument rows are built.
QCborMap setEnabledArguments(const QCborValue& value)
{
    QCborMap arguments;
    arguments.insert(QStringLiteral("setEnabledValue"), value);
    return arguments;
}

} // namespace

class TestHostChannels : public QObject
{
    Q_OBJECT

private:
    // Replaced in each init, so every test starts with an empty config folder; replacing it
    // destroys the previous QTemporaryDir, which removes its folder.
    std::unique_ptr<QTemporaryDir> m_config;

    // Only names the file: the autostart folder itself is not created here, so a test that writes
    // the file by hand must make the folder first.
    QString entryPath() const { return m_config->filePath(QStringLiteral("autostart/quillbox.desktop")); }

    // Calls the way the app does: through a channel object of its own, answered on the event loop.
    static MethodResult call(const QString& channel, const QString& method, const QCborValue& arguments = {})
    {
        // Stays empty until the callback runs; qWaitFor keeps the event loop turning until it is
        // set or the wait times out, and a timeout comes back as an error result, so the test's
        // comparison fails instead of hanging.
        std::optional<MethodResult> answer;
        MethodChannel(channel).invokeMethod(method, arguments,
                                            {nullptr, [&answer](MethodResult result) { answer = result; }});
        if (!QTest::qWaitFor([&answer] { return answer.has_value(); }))
            return MethodResult::error(QStringLiteral("timeout"), QStringLiteral("no answer"));
        return *answer;
    }

    // A missing or unreadable file gives an empty array, so a before-and-after comparison treats
    // "no entry" as empty contents.
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Must run before each test constructs its handler, so that forCurrentUser resolves under the
    // new temporary folder.
    void init()
    {
        m_config = std::make_unique<QTemporaryDir>();
        QVERIFY(m_config->isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    }

    // Disabled at first, enabled writes the entry and answers a null value, then disabling removes
    // it and a second disable with no entry left must still succeed.
    void launchAtStartupRoundTrip()
    {
        MethodChannel host(LaunchAtStartupHandler::channelName());
        LaunchAtStartupHandler handler(AutostartEntry::forCurrentUser());
        host.setMethodCallHandler([&handler](const MethodCall& methodCall) { return handler.handle(methodCall); });
        const QString channel = LaunchAtStartupHandler::channelName();

        QCOMPARE(call(channel, QStringLiteral("launchAtStartupIsEnabled")).value(), QCborValue(false));

        const MethodResult enabled =
            call(channel, QStringLiteral("launchAtStartupSetEnabled"), setEnabledArguments(true));
        QVERIFY(enabled.isSuccess());
        QVERIFY(enabled.value().isNull());
        QVERIFY2(QFile::exists(entryPath()), "no autostart entry under $XDG_CONFIG_HOME/autostart");
        const QByteArray entry = readFile(entryPath());
        QVERIFY(entry.startsWith("[Desktop Entry]\n"));
        QVERIFY(entry.contains("\nType=Application\n"));
        QVERIFY(entry.contains("\nName=Orvella Local\n"));
        QVERIFY(entry.contains("\nIcon=com.quillbox.app\n"));
        // The Exec line must be exactly execValue of this test program's own path, quoted the same
        // way the entry writer quotes it.
        QVERIFY(entry.contains("\nExec=" + AutostartEntry::execValue(QCoreApplication::applicationFilePath()).toUtf8() +
                               "\n"));
        QCOMPARE(call(channel, QStringLiteral("launchAtStartupIsEnabled")).value(), QCborValue(true));

        QVERIFY(call(channel, QStringLiteral("launchAtStartupSetEnabled"), setEnabledArguments(false)).isSuccess());
        QVERIFY(!QFile::exists(entryPath()));
        QCOMPARE(call(channel, QStringLiteral("launchAtStartupIsEnabled")).value(), QCborValue(false));
        QVERIFY(call(channel, QStringLiteral("launchAtStartupSetEnabled"), setEnabledArguments(false)).isSuccess());
    }

    void entryForAPathWithASpace()
    {
        // Built with an explicit entry path and program path, bypassing forCurrentUser, so the
        // quoted Exec line can be checked for a known path.
        AutostartEntry entry(entryPath(), QStringLiteral("/opt/My Apps/quillbox"));
        entry.setEnabled(true);
        QVERIFY(readFile(entryPath()).contains("\nExec=\"/opt/My Apps/quillbox\"\n"));
        QVERIFY(entry.isEnabled());
    }

    void execValueQuoting_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");

        QTest::newRow("plain") << QStringLiteral("/usr/bin/quillbox") << QStringLiteral("/usr/bin/quillbox");
        QTest::newRow("space") << QStringLiteral("/opt/My Apps/quillbox")
                               << QStringLiteral("\"/opt/My Apps/quillbox\"");
        QTest::newRow("single quote") << QStringLiteral("/home/o'neil/quillbox")
                                      << QStringLiteral("\"/home/o'neil/quillbox\"");
        // A percent sign starts a field code in an Exec line, so a literal one is written doubled.
        QTest::newRow("percent") << QStringLiteral("/opt/100%/quillbox") << QStringLiteral("/opt/100%%/quillbox");
        // Quoting escapes ", `, $ and \ with a backslash; the key file then doubles every backslash.
        QTest::newRow("dollar") << QStringLiteral("/opt/a$b/quillbox") << QStringLiteral("\"/opt/a\\\\$b/quillbox\"");
        // Traced: a\b gets a quoting backslash to become a\\b, then the key file doubles both to
        // a\\\\b; the eight backslashes in this literal are those four characters.
        QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/quillbox")
                                   << QStringLiteral("\"/opt/a\\\\\\\\b/quillbox\"");
        // Each of " and ` gains one backslash from quoting and that backslash is doubled, so "
        // becomes \\" in the file.
        QTest::newRow("double quote and backtick")
            << QStringLiteral("/opt/\"x\"`y`/quillbox") << QStringLiteral("\"/opt/\\\\\"x\\\\\"\\\\`y\\\\`/quillbox\"");
        QTest::newRow("space and percent")
            << QStringLiteral("/opt/50 %/quillbox") << QStringLiteral("\"/opt/50 %%/quillbox\"");
    }

    void execValueQuoting()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(AutostartEntry::execValue(program), exec);
    }

    void entrySwitchedOffByTheDesktopIsNotEnabled_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("enabled");

        // Only the [Desktop Entry] group counts: spaces around the equals sign are accepted, and
        // Hidden in an action group leaves the entry enabled.
        QTest::newRow("plain") << QByteArray("[Desktop Entry]\nType=Application\nExec=quillbox\n") << true;
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=quillbox\nHidden=true\n") << false;
        QTest::newRow("hidden with spaces") << QByteArray("[Desktop Entry]\nHidden = true\n") << false;
        QTest::newRow("gnome switch off") << QByteArray("[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n") << false;
        QTest::newRow("hidden in another group")
            << QByteArray("[Desktop Entry]\nExec=q\n[Desktop Action x]\nHidden=true\n") << true;
    }

    void entrySwitchedOffByTheDesktopIsNotEnabled()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, enabled);
        // The file is written by hand, bypassing AutostartEntry, so the folder has to be made
        // first.
        QVERIFY(QDir().mkpath(QFileInfo(entryPath()).absolutePath()));
        QFile file(entryPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        QCOMPARE(AutostartEntry(entryPath(), QStringLiteral("/usr/bin/quillbox")).isEnabled(), enabled);
    }

    // Each row must be answered with success and a null value while the entry stays exactly as it
    // was.
    void malformedArgumentsChangeNothing_data()
    {
        QTest::addColumn<QCborValue>("arguments");

        QTest::newRow("none") << QCborValue();
        QTest::newRow("null") << QCborValue(nullptr);
        QTest::newRow("a list") << QCborValue(QCborArray{true});
        QTest::newRow("a bare bool") << QCborValue(true);
        QCborMap otherKey;
        otherKey.insert(QStringLiteral("enabled"), true);
        QTest::newRow("a map without the key") << QCborValue(otherKey);
        QTest::newRow("text instead of a bool") << QCborValue(setEnabledArguments(QStringLiteral("true")));
        QTest::newRow("a number instead of a bool") << QCborValue(setEnabledArguments(1));
        QCborMap integerKey;
        integerKey.insert(0, true);
        QTest::newRow("a map with a number key") << QCborValue(integerKey);
    }

    void malformedArgumentsChangeNothing()
    {
        QFETCH(QCborValue, arguments);
        LaunchAtStartupHandler handler(AutostartEntry(entryPath(), QStringLiteral("/usr/bin/quillbox")));
        const MethodCall setEnabled{QStringLiteral("launchAtStartupSetEnabled"), arguments};

        // Run once with no entry and once with one present: a malformed call must neither create,
        // remove nor rewrite it.
        for (const bool present : {false, true}) {
            if (present)
                AutostartEntry(entryPath(), QStringLiteral("/usr/bin/quillbox")).setEnabled(true);
            const QByteArray before = readFile(entryPath());
            const MethodResult result = handler.handle(setEnabled);
            QVERIFY(result.isSuccess());
            QVERIFY(result.value().isNull());
            QCOMPARE(QFile::exists(entryPath()), present);
            QCOMPARE(readFile(entryPath()), before);
        }
    }

    void failuresAnswerAnError()
    {
        // A regular file where the autostart folder belongs: nothing can be written there.
        QFile blocker(m_config->filePath(QStringLiteral("autostart")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LaunchAtStartupHandler handler(AutostartEntry(entryPath(), QStringLiteral("/usr/bin/quillbox")));

        const MethodResult written =
            handler.handle({QStringLiteral("launchAtStartupSetEnabled"), setEnabledArguments(true)});
        QCOMPARE(written.kind(), MethodResult::Kind::Error);
        QVERIFY(written.errorMessage().contains(entryPath()));
        // After the failed write the entry still reads as disabled.
        QCOMPARE(handler.handle({QStringLiteral("launchAtStartupIsEnabled"), {}}).value(), QCborValue(false));

        // An entry that cannot be removed (a folder in its place) must not read as switched off.
        QVERIFY(blocker.remove());
        // A non-empty folder in the entry's place, so removing the entry cannot succeed.
        QVERIFY(QDir().mkpath(entryPath() + QStringLiteral("/inside")));
        const MethodResult removed =
            handler.handle({QStringLiteral("launchAtStartupSetEnabled"), setEnabledArguments(false)});
        QCOMPARE(removed.kind(), MethodResult::Kind::Error);
    }

    void unreadableEntryAnswersDisabled()
    {
        // A folder where the entry belongs: it exists but cannot be read, even by root.
        QVERIFY(QDir().mkpath(entryPath()));
        LaunchAtStartupHandler handler(AutostartEntry(entryPath(), QStringLiteral("/usr/bin/quillbox")));

        // The warning must name the entry file; ignoreMessage both expects it and keeps it from
        // failing the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^launchAtStartupIsEnabled: reading as "
                                                                             "disabled: .*quillbox\\.desktop")));
        // An unreadable entry answers success with false rather than an error.
        const MethodResult answer = handler.handle({QStringLiteral("launchAtStartupIsEnabled"), {}});
        QCOMPARE(answer.kind(), MethodResult::Kind::Success);
        QCOMPARE(answer.value(), QCborValue(false));
    }

    // Each channel gets the other's method name and must answer NotImplemented, and neither call
    // may create an entry.
    void unknownMethodsAreNotImplemented()
    {
        MethodChannel launchAtStartup(LaunchAtStartupHandler::channelName());
        LaunchAtStartupHandler handler(AutostartEntry(entryPath(), QStringLiteral("/usr/bin/quillbox")));
        launchAtStartup.setMethodCallHandler(
            [&handler](const MethodCall& methodCall) { return handler.handle(methodCall); });
        MethodChannel desktopShell(DesktopShellHandler::channelName());
        desktopShell.setMethodCallHandler(&DesktopShellHandler::handle);

        QCOMPARE(call(LaunchAtStartupHandler::channelName(), QStringLiteral("presentQuickSearch")).kind(),
                 MethodResult::Kind::NotImplemented);
        QCOMPARE(call(DesktopShellHandler::channelName(), QStringLiteral("launchAtStartupIsEnabled")).kind(),
                 MethodResult::Kind::NotImplemented);
        QVERIFY(!QFile::exists(entryPath()));
    }

    void presentQuickSearchBringsTheWindowBack_data()
    {
        // In the minimised row the window is shown minimised and then hidden, so bringing it back
        // must also clear the minimised state.
        QTest::addColumn<bool>("minimised");
        QTest::newRow("hidden") << false;
        QTest::newRow("hidden while minimised") << true;
    }

    void presentQuickSearchBringsTheWindowBack()
    {
        QFETCH(bool, minimised);
        MethodChannel desktopShell(DesktopShellHandler::channelName());
        desktopShell.setMethodCallHandler(&DesktopShellHandler::handle);
        MainHostWindow window;
        if (minimised) {
            window.showMinimized();
            window.hide();
        }
        // Precondition: the call below must be what makes the window visible.
        QVERIFY(!window.isVisible());

        const MethodResult result = call(DesktopShellHandler::channelName(), QStringLiteral("presentQuickSearch"));
        QVERIFY(result.isSuccess());
        QVERIFY(result.value().isNull());
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
    }
};

} // namespace test_host_channels

QUILLBOX_TEST_MAIN(test_host_channels::TestHostChannels)
#include "test_host_channels.moc"
