/*
 * Tests LibsecretSecureStore's read, write and remove against the session bus Secret Service, each
 * run under a fresh service attribute. init skips tests that need a bus when none is set, and
 * cleanup removes every test key after each test. Two failure tests start the test binary again on
 * the same test function, with an environment flag set. The flagged child then runs the checks
 * either with a bus address that leads nowhere, or inside its own dbus-run-session with a private
 * gnome-keyring that it locks. Small helpers turn a thrown PlatformError into its text or its
 * cause, so each call can be checked inline.
 */
#include "platform/linux/libsecret_secure_store.h"
#include "platform/platform_error.h"
#include "test_program.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <functional>
#include <optional>

namespace test_libsecret_secure_store {

namespace {

// Set in the child processes that run without any reachable Secret Service, or with a keyring of
// their own that they lock.
const char* const kNoBusChild = "QUILLBOX_TEST_NO_SECRET_SERVICE";
const char* const kPrivateKeyringChild = "QUILLBOX_TEST_PRIVATE_KEYRING";

// True in either kind of child; init then never skips the test, and cleanup does nothing.
bool isChild()
{
    return qEnvironmentVariableIsSet(kNoBusChild) || qEnvironmentVariableIsSet(kPrivateKeyringChild);
}

// Returns the PlatformError's text, or an empty string when call returns normally; other exception
// types pass through.
QString failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const PlatformError& error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

// Like failureOf, but yields the error's cause, or nullopt when nothing was thrown.
std::optional<PlatformError::Cause> causeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const PlatformError& error) {
        return error.cause();
    }
    return std::nullopt;
}

// Runs the current test function again in a child process, started through `launcher` if given.
void runInChild(const QStringList& launcher, const QProcessEnvironment& environment)
{
    // With an empty launcher, the test binary is started directly; with dbus-run-session and "--"
    // in front, it runs on that tool's own bus.
    QStringList command = launcher;
    // The program holds many tests and runs the one its first argument names: this one, whose name it
    // runs under.
    command << QCoreApplication::applicationFilePath() << QCoreApplication::arguments().constFirst()
            << QString::fromLatin1(QTest::currentTestFunction());
    QProcess child;
    child.setProcessEnvironment(environment);
    // Merged so stderr lands in output, which becomes the failure message when the child fails.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // takeFirst splits the program off the front and leaves the rest as its arguments.
    child.start(command.takeFirst(), command);
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
}

} // namespace

class TestLibsecretSecureStore : public QObject
{
    Q_OBJECT

private:
    // Each run has its own service attribute, so it never meets another run's items.
    const QString m_service = QStringLiteral("com.quillbox.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The third name holds quotes, an apostrophe, a slash and dots, so key names beyond plain
    // identifiers are covered.
    const QStringList m_keys = {QStringLiteral("vault_aes_key"), QStringLiteral("mobile_app_uuid"),
                                QStringLiteral("it's \"a\" key/with.dots")};

    // Only checks that an address is set, not that a bus or keyring actually answers.
    static bool haveSessionBus() { return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }

private slots:
    void init()
    {
        const QString test = QString::fromLatin1(QTest::currentTestFunction());
        // These two tests arrange their own bus, or the lack of one, in a child, so they need no
        // session bus here.
        const bool selfContained = test == QStringLiteral("withoutSecretServiceEveryCallThrows") ||
                                   test == QStringLiteral("aLockedKeyringIsAnErrorNotAMissingSecret");
        if (!isChild() && !selfContained && !haveSessionBus())
            QSKIP("No session bus: run inside dbus-run-session with an unlocked gnome-keyring (see scripts/test)");
    }

    void cleanup()
    {
        // Children have no shared keyring to clean, and without a bus no store call could succeed.
        if (!haveSessionBus() || isChild())
            return;
        LibsecretSecureStore store(m_service);
        for (const QString& key : m_keys)
            store.remove(key);
    }

    void absentKeyReadsAsNothing()
    {
        LibsecretSecureStore store(m_service);
        QCOMPARE(store.read(m_keys.at(0)), std::nullopt);
        // Removing a key that is absent must not throw.
        store.remove(m_keys.at(0));
    }

    void bytesSurviveWriteAndRead_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("text") << QByteArrayLiteral("correct horse battery staple");
        // The length is given explicitly, so the value keeps its embedded zero bytes instead of
        // ending at the first one.
        QTest::newRow("zero bytes") << QByteArray("\0key\0\xff\x80\0", 8);
        QTest::newRow("empty") << QByteArray("");
        QByteArray key(32, Qt::Uninitialized);
        for (int i = 0; i < key.size(); ++i)
            key[i] = static_cast<char>(255 - i * 7);
        QTest::newRow("binary key") << key;
    }

    void bytesSurviveWriteAndRead()
    {
        QFETCH(QByteArray, value);
        LibsecretSecureStore store(m_service);
        store.write(m_keys.at(0), value);
        // For the empty row, this checks that an empty secret reads back as a present empty value
        // rather than nullopt.
        QCOMPARE(store.read(m_keys.at(0)), std::optional<QByteArray>(value));
    }

    void overwriteAndRemove()
    {
        LibsecretSecureStore store(m_service);
        store.write(m_keys.at(2), "first");
        store.write(m_keys.at(1), "other");
        store.write(m_keys.at(2), "second");
        QCOMPARE(store.read(m_keys.at(2)), std::optional<QByteArray>("second"));
        // A store under another service name must not see this key.
        QCOMPARE(LibsecretSecureStore(m_service + QStringLiteral(".elsewhere")).read(m_keys.at(2)), std::nullopt);

        store.remove(m_keys.at(2));
        QCOMPARE(store.read(m_keys.at(2)), std::nullopt);
        // Removing one key leaves the service's other key intact.
        QCOMPARE(store.read(m_keys.at(1)), std::optional<QByteArray>("other"));
        // A second removal of the now absent key must also pass without an error.
        store.remove(m_keys.at(2));
    }

    // The session bus connection is shared by the whole process, so the check runs in a child
    // whose bus address leads nowhere.
    void withoutSecretServiceEveryCallThrows()
    {
        if (qEnvironmentVariableIsSet(kNoBusChild)) {
            LibsecretSecureStore store(m_service);
            const QString readFailure = failureOf([&] { store.read(m_keys.at(0)); });
            QVERIFY2(readFailure.contains(QStringLiteral("Secret Service")), "a read without any Secret Service "
                                                                             "did not fail with a clear text");
            const QString writeFailure = failureOf([&] { store.write(m_keys.at(0), "secret-value"); });
            QVERIFY2(!writeFailure.isEmpty(), "a write without any Secret Service did not fail");
            // The failure text must not leak the value being written.
            QVERIFY2(!writeFailure.contains(QStringLiteral("secret-value")), "the secret reached the error text");
            QVERIFY2(!failureOf([&] { store.remove(m_keys.at(0)); }).isEmpty(), "a removal did not fail");
            QCOMPARE(causeOf([&] { store.read(m_keys.at(0)); }), PlatformError::Cause::SecureStoreUnavailable);
            QCOMPARE(causeOf([&] { store.write(m_keys.at(0), "secret-value"); }),
                     PlatformError::Cause::SecureStoreUnavailable);
            // The child returns here, so it never starts a child of its own.
            return;
        }

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kNoBusChild), QStringLiteral("1"));
        // The child's session bus connection then points at a socket that does not exist.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        runInChild({}, environment);
    }

    // Locking the shared keyring would disturb other tests, so the child gets a bus and a keyring
    // of its own, without a display on which the keyring could ask for its password.
    void aLockedKeyringIsAnErrorNotAMissingSecret()
    {
        if (qEnvironmentVariableIsSet(kPrivateKeyringChild)) {
            QProcess keyring;
            // With --unlock, the daemon reads the password from stdin; closing the write channel
            // ends that input before waiting for the command to finish.
            keyring.start(QStringLiteral("gnome-keyring-daemon"),
                          {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
            keyring.write("test-keyring");
            keyring.closeWriteChannel();
            QVERIFY(keyring.waitForFinished(10000));

            LibsecretSecureStore store(m_service);
            store.write(m_keys.at(0), "kept");
            // Shows the private keyring works while unlocked, so the failures that follow come
            // from the lock.
            QCOMPARE(store.read(m_keys.at(0)), std::optional<QByteArray>("kept"));

            QDBusMessage lock = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
            // Lock takes a list of collection object paths; only the login collection is locked
            // here.
            lock << QVariant::fromValue(
                QList<QDBusObjectPath>{QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))});
            const QDBusMessage reply = QDBusConnection::sessionBus().call(lock);
            // The lock call must succeed; on error, its message becomes the failure text.
            QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));

            const QString failure = failureOf([&] { store.read(m_keys.at(0)); });
            // A read from a locked collection must throw rather than return nullopt.
            QVERIFY2(failure.contains(QStringLiteral("locked")), "a locked keyring read as a missing secret");
            QCOMPARE(causeOf([&] { store.read(m_keys.at(0)); }), PlatformError::Cause::SecureStoreLocked);
            // A first start: nothing to read yet, and the locked collection cannot take the new secret.
            QCOMPARE(causeOf([&] { store.write(m_keys.at(1), "new"); }), PlatformError::Cause::SecureStoreLocked);
            return;
        }

        const QString runSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        // Both tools must be found on PATH, or the test is skipped.
        if (runSession.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            QSKIP("dbus-run-session and gnome-keyring-daemon are needed for a private keyring");
        // Fresh HOME and runtime directories keep the private keyring's files and sockets apart
        // from the user's. They are removed when this function returns, after the child has
        // finished.
        QTemporaryDir home;
        QTemporaryDir runtime;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kPrivateKeyringChild), QStringLiteral("1"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // Removing the display variables leaves the keyring no display to ask on. Dropping the bus
        // address and the XDG config and data homes makes the child use the new bus and paths
        // under the temporary HOME.
        for (const QString& name :
             {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
              QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME")})
            environment.remove(name);
        // dbus-run-session starts a private session bus and runs the command after "--" on it.
        runInChild({runSession, QStringLiteral("--")}, environment);
    }
};

} // namespace test_libsecret_secure_store

QUILLBOX_TEST_GUILESS_MAIN(test_libsecret_secure_store::TestLibsecretSecureStore)
#include "test_libsecret_secure_store.moc"
