/*
 * Exercises SingleInstance, which claims a local server name so that a later launch hands over to
 * the one already running. claim returns true for the instance that starts listening and false for
 * a launch that finds one; the running instance then emits activationRequested. The cases cover
 * repeated hand-overs, a stale socket file left by a killed process, and a foreign message that
 * must not activate. They also cover defaultServerName, which derives the name from
 * QUILLBOX_DATA_DIR so that every spelling of one data folder gives one name. Each case gets a
 * fresh temporary directory, and cleanup clears the variable.
 */
#include "single_instance.h"
#include "test_program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace test_single_instance {

class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    // One socket path inside the case's temporary directory, shared by every instance a case
    // creates.
    QString serverName() const { return m_dir->filePath(QStringLiteral("instance")); }

    // Sets QUILLBOX_DATA_DIR and returns the name defaultServerName derives from it; the variable
    // stays set until cleanup.
    static QString nameFor(const QString& dataFolder)
    {
        qputenv("QUILLBOX_DATA_DIR", QFile::encodeName(dataFolder));
        return SingleInstance::defaultServerName();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup() { qunsetenv("QUILLBOX_DATA_DIR"); }

    void aSecondLaunchHandsOverToTheFirst()
    {
        SingleInstance first(serverName());
        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        QVERIFY(first.claim());

        SingleInstance second(serverName());
        // The second claim fails because the first is listening, and the connection it makes leads
        // the first to emit activationRequested exactly once.
        QVERIFY2(!second.claim(), "the second launch did not find the running instance");
        QVERIFY2(activations.wait(5000), "the running instance was not asked to come forward");
        QCOMPARE(activations.count(), 1);

        // A further launch activates again, so the first instance keeps serving after a hand-over.
        SingleInstance third(serverName());
        QVERIFY(!third.claim());
        QVERIFY(activations.wait(5000));
    }

    void aCrashedInstancesSocketDoesNotBlockTheStart()
    {
        // A socket file nobody listens on, as a killed instance leaves it.
        const QByteArray path = QFile::encodeName(serverName());
        // bind creates the socket file; closing it without listen leaves a file that nothing
        // accepts on.
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(descriptor >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
        QCOMPARE(::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(descriptor);
        QVERIFY(QFile::exists(serverName()));

        SingleInstance restarted(serverName());
        // claim must take over the leftover file instead of treating it as a running instance.
        QVERIFY(restarted.claim());
        QSignalSpy activations(&restarted, &SingleInstance::activationRequested);
        // A further launch that fails to claim and activates the restarted instance proves it is
        // really listening on the name.
        QVERIFY2(!SingleInstance(serverName()).claim(), "the restarted instance does not listen");
        QVERIFY(activations.wait(5000));
    }

    void otherMessagesDoNotActivate()
    {
        SingleInstance running(serverName());
        QVERIFY(running.claim());
        QSignalSpy activations(&running, &SingleInstance::activationRequested);

        QLocalSocket stranger;
        stranger.connectToServer(serverName());
        QVERIFY(stranger.waitForConnected(1000));
        // Text that is not a request to activate; the running instance must stay silent for the
        // 300 ms the spy waits.
        stranger.write("open /etc/passwd\n");
        QVERIFY(stranger.waitForBytesWritten(1000));
        QVERIFY(!activations.wait(300));
    }

    void theNameFollowsTheDataFolder()
    {
        const QString first = nameFor(m_dir->filePath(QStringLiteral("a")));
        QCOMPARE(nameFor(m_dir->filePath(QStringLiteral("a"))), first);
        // Two different folders must give two different names.
        QVERIFY(nameFor(m_dir->filePath(QStringLiteral("b"))) != first);
    }

    // Every path to one folder names one instance, or a second instance would work on the same
    // store; a folder not yet made is made first, private as the store makes it.
    void everyPathToTheFolderGivesOneName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("through a symbolic link") << QStringLiteral("link") << true;
        QTest::newRow("through ..") << QStringLiteral("data/../data") << true;
        QTest::newRow("through . and a closing slash") << QStringLiteral("./data/") << true;
        QTest::newRow("through a link above") << QStringLiteral("up/data") << true;
        QTest::newRow("through a link above, not yet made") << QStringLiteral("up/data") << false;
    }

    void everyPathToTheFolderGivesOneName()
    {
        QFETCH(QString, path);
        QFETCH(bool, folderExists);
        const QDir base(m_dir->path());
        const QString folder = base.filePath(QStringLiteral("data"));
        // link points at data, and up at the temporary directory itself, so up/data reaches data
        // through a link above it; both links exist before data does.
        QVERIFY(QFile::link(folder, base.filePath(QStringLiteral("link"))));
        QVERIFY(QFile::link(base.path(), base.filePath(QStringLiteral("up"))));
        if (folderExists)
            QVERIFY(base.mkdir(QStringLiteral("data")));

        // In the row where the test does not make data, only defaultServerName can have made it.
        const QString throughThePath = nameFor(base.filePath(path));
        QVERIFY2(QFileInfo(folder).isDir(), "the missing folder was not made");
        // Any group or other permission bit on a folder that defaultServerName made counts as open
        // to others.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (!folderExists)
            QVERIFY2(!(QFileInfo(folder).permissions() & others), "the folder made is open to others");
        // The name reached through the odd spelling must equal the name reached through the plain
        // folder path.
        QCOMPARE(throughThePath, nameFor(folder));
    }
};

} // namespace test_single_instance

QUILLBOX_TEST_GUILESS_MAIN(test_single_instance::TestSingleInstance)
#include "test_single_instance.moc"
