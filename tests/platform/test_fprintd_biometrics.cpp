/*
 * Tests FprintdBiometrics against a fake fprintd that serves one reader on the D-Bus session bus
 * under fprintd's name. Each case scripts the reader through a ReaderScript, starts a
 * FakeFprintdService, and builds the facility on the session bus. The fake logs every call, so the
 * cases check the device calls of a check (claim, verify, stop, release) as well as the
 * BiometricOutcome handed to the reply. Outcomes land in m_outcome, which init resets, together
 * with whether the reader was already released when the answer came. Without a session bus address
 * the whole test is skipped, and one case runs with no fprintd at all.
 */
#include "platform/linux/fprintd_biometrics.h"
#include "test_program.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <memory>
#include <optional>

// Outside this file's namespace, where QCOMPARE looks for it: beside the type it prints.
char* toString(BiometricOutcome outcome)
{
    // QTest frees the returned text with delete[], hence qstrdup for every name.
    switch (outcome) {
    case BiometricOutcome::Authenticated:
        return qstrdup("Authenticated");
    case BiometricOutcome::Failed:
        return qstrdup("Failed");
    case BiometricOutcome::Cancelled:
        return qstrdup("Cancelled");
    case BiometricOutcome::NotAvailable:
        return qstrdup("NotAvailable");
    case BiometricOutcome::Error:
        return qstrdup("Error");
    case BiometricOutcome::TimedOut:
        return qstrdup("TimedOut");
    }
    // Reached only for a value that is not one of the named enumerators.
    return qstrdup("?");
}

namespace test_fprintd_biometrics {

namespace {

// fprintd's bus name, its object root, the path of the one device the fake offers, and that
// device's interface.
const QString kService = QStringLiteral("net.reactivated.Fprint");
const QString kRoot = QStringLiteral("/net/reactivated/Fprint");
const QString kDevicePath = QStringLiteral("/net/reactivated/Fprint/Device/0");
const QString kDeviceInterface = QStringLiteral("net.reactivated.Fprint.Device");

using Status = std::pair<QString, bool>;
using Statuses = QList<Status>;

// What the fake reader does; the test sets it before the facility asks.
struct ReaderScript
{
    // Without a device, GetDefaultDevice and every device call answer NoSuchDevice.
    bool hasDevice = true;
    // One enrolled finger by default, so a script left untouched allows a check.
    QStringList enrolledFingers{QStringLiteral("right-index-finger")};
    // Current fprintd reports "no prints" as an error; older versions answer an empty list.
    bool noPrintsAsError = true;
    // A name here makes Claim fail with that fprintd error, before any claim state is checked.
    QString claimError;
    // A name here makes VerifyStart fail with that fprintd error once the claim is held.
    QString verifyStartError;
    // Sent right after VerifyStart is answered; none means the reader waits for a finger.
    Statuses statuses;
};

// A minimal fprintd with one reader, answering on its own connection from its own thread, so the
// facility's blocking queries are served while the test thread waits for them. It keeps the claim
// state the way fprintd does and records every call with its arguments, e.g. "Claim()".
class FakeFprintd : public QDBusVirtualObject
{
public:
    // The script is fixed for the fake's whole life; only the claim, verify state and call log
    // change.
    explicit FakeFprintd(ReaderScript script) : m_script(std::move(script)) {}

    // No introspection data: the fake only answers calls.
    QString introspect(const QString&) const override { return {}; }

    // The mutex guards the call log and the claim state, which the test thread reads through calls
    // and isClaimed while messages are being handled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QMutexLocker locker(&m_mutex);
        QStringList arguments;
        for (const QVariant& argument : message.arguments())
            arguments << argument.toString();
        // Every message is logged before it is answered, refused ones included, e.g.
        // "VerifyStart(any)" for a call with one argument.
        m_calls << message.member() + QLatin1Char('(') + arguments.join(QLatin1Char(',')) + QLatin1Char(')');

        const QString& member = message.member();
        if (member == QLatin1String("GetDefaultDevice")) {
            if (!m_script.hasDevice)
                return answerError(connection, message, QStringLiteral("NoSuchDevice"));
            return answer(connection, message.createReply(QVariant::fromValue(QDBusObjectPath(kDevicePath))));
        }
        // Every other method must name the device path of an existing device; anything else gets
        // NoSuchDevice, as a missing reader does.
        if (message.path() != kDevicePath || !m_script.hasDevice)
            return answerError(connection, message, QStringLiteral("NoSuchDevice"));
        if (member == QLatin1String("ListEnrolledFingers")) {
            if (m_script.enrolledFingers.isEmpty() && m_script.noPrintsAsError)
                return answerError(connection, message, QStringLiteral("NoEnrolledPrints"));
            return answer(connection, message.createReply(m_script.enrolledFingers));
        }
        if (member == QLatin1String("Claim")) {
            if (!m_script.claimError.isEmpty())
                return answerError(connection, message, m_script.claimError);
            // A second claim without a Release in between is refused with AlreadyInUse.
            if (m_claimed)
                return answerError(connection, message, QStringLiteral("AlreadyInUse"));
            m_claimed = true;
            return answer(connection, message.createReply());
        }
        // Past this point each method needs the claim; without it the answer is the ClaimDevice
        // error.
        if (!m_claimed)
            return answerError(connection, message, QStringLiteral("ClaimDevice"));
        if (member == QLatin1String("VerifyStart")) {
            if (!m_script.verifyStartError.isEmpty())
                return answerError(connection, message, m_script.verifyStartError);
            m_verifying = true;
            // The reply goes out first, then each scripted status as a VerifyStatus signal, so the
            // facility sees the start answered before any result; with no statuses the reader
            // waits for the test to send one.
            answer(connection, message.createReply());
            for (const auto& [result, done] : std::as_const(m_script.statuses))
                sendStatus(connection, result, done);
            return true;
        }
        if (member == QLatin1String("VerifyStop")) {
            // Stopping with no verification running answers NoActionInProgress.
            if (!m_verifying)
                return answerError(connection, message, QStringLiteral("NoActionInProgress"));
            m_verifying = false;
            return answer(connection, message.createReply());
        }
        // Release always succeeds and clears both the claim and any running verification.
        if (member == QLatin1String("Release")) {
            m_claimed = false;
            m_verifying = false;
            return answer(connection, message.createReply());
        }
        // Any other method is answered with the Internal error.
        return answerError(connection, message, QStringLiteral("Internal"));
    }

    QStringList calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }

    bool isClaimed() const
    {
        QMutexLocker locker(&m_mutex);
        return m_claimed;
    }

    // Static so that the test, the service and an impostor connection can each send the same
    // signal from their own connection.
    static void sendStatus(const QDBusConnection& connection, const QString& result, bool done)
    {
        QDBusMessage status = QDBusMessage::createSignal(kDevicePath, kDeviceInterface, QStringLiteral("VerifyStatus"));
        status << result << done;
        connection.send(status);
    }

private:
    static bool answer(const QDBusConnection& connection, const QDBusMessage& reply)
    {
        connection.send(reply);
        return true;
    }

    static bool answerError(const QDBusConnection& connection, const QDBusMessage& message, const QString& error)
    {
        // The error name is fprintd's prefix plus the scripted name, e.g.
        // "net.reactivated.Fprint.Error.AlreadyInUse".
        return answer(connection, message.createErrorReply(QStringLiteral("net.reactivated.Fprint.Error.") + error,
                                                           QStringLiteral("scripted failure")));
    }

    mutable QMutex m_mutex;
    ReaderScript m_script;
    QStringList m_calls;
    bool m_claimed = false;
    bool m_verifying = false;
};

// Puts a FakeFprintd on the session bus under fprintd's name for the life of the object.
class FakeFprintdService
{
public:
    // Each service gets its own connection name, e.g. "fake-fprintd-1" for the first, because
    // connecting under a name already in use returns that existing connection.
    explicit FakeFprintdService(ReaderScript script)
        : m_connectionName(QStringLiteral("fake-fprintd-%1").arg(++s_instances)),
          m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)),
          m_fake(std::make_unique<FakeFprintd>(std::move(script)))
    {
        // Registration gives the object a helper child, so it has to happen before the move.
        m_registered = m_connection.registerVirtualObject(kRoot, m_fake.get(), QDBusConnection::SubPath);
        // From here the fake's messages are handled on m_thread, so they are answered while the
        // test thread blocks on the facility's queries.
        m_fake->moveToThread(&m_thread);
        m_thread.start();
        // The bus name is taken last, once the object is registered and its thread runs;
        // isRegistered is false if either step failed.
        m_registered = m_registered && m_connection.registerService(kService);
    }

    // The name goes first, then the object tree and the connection, and the thread is stopped
    // last; the wait in the body means the fake is no longer used by its thread when the members
    // are destroyed.
    ~FakeFprintdService()
    {
        m_connection.unregisterService(kService);
        m_connection.unregisterObject(kRoot, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_thread.quit();
        m_thread.wait();
    }

    bool isRegistered() const { return m_registered; }
    FakeFprintd& reader() { return *m_fake; }
    void sendStatus(const QString& result, bool done) { FakeFprintd::sendStatus(m_connection, result, done); }
    // Only the name is given up, while the object stays registered, so the facility sees fprintd's
    // name lose its owner in the middle of a check.
    void leaveBus() { m_connection.unregisterService(kService); }

private:
    // Counts services across the whole test run, so every connection name stays unique.
    static inline int s_instances = 0;
    QString m_connectionName;
    QDBusConnection m_connection;
    QThread m_thread;
    std::unique_ptr<FakeFprintd> m_fake;
    bool m_registered = false;
};

// A complete check as the fake logs it: claim, verify with any finger, stop, release.
const QStringList kFullRun{QStringLiteral("Claim()"), QStringLiteral("VerifyStart(any)"),
                           QStringLiteral("VerifyStop()"), QStringLiteral("Release()")};

// The log without the availability queries, leaving only the calls that make up a check.
QStringList deviceCalls(const FakeFprintd& fake)
{
    QStringList calls = fake.calls();
    calls.removeIf([](const QString& call) {
        return call.startsWith(QLatin1String("GetDefaultDevice")) ||
               call.startsWith(QLatin1String("ListEnrolledFingers"));
    });
    return calls;
}

} // namespace

} // namespace test_fprintd_biometrics

// Needed for QTest::addColumn and QFETCH of ReaderScript, and it must stand outside any namespace,
// hence the namespace is closed and reopened.
Q_DECLARE_METATYPE(test_fprintd_biometrics::ReaderScript)

namespace test_fprintd_biometrics {

class TestFprintdBiometrics : public QObject
{
    Q_OBJECT

private:
    // Empty until the facility answers; a second answer fails the case.
    std::optional<BiometricOutcome> m_outcome;
    // Whether the fake was no longer claimed at the moment of the answer; true when no fake was
    // passed in.
    bool m_releasedWhenAnswered = false;

    // Starts a check whose answer lands in m_outcome, noting whether the reader was free by then.
    void authenticate(FprintdBiometrics& biometrics, FakeFprintd* fake = nullptr)
    {
        // The prompt text and default options are the same for every case; only the reply differs.
        biometrics.authenticate(QStringLiteral("Unlock Quillbox"), BiometricPromptOptions{},
                                AsyncReply<BiometricOutcome>(this, [this, fake](BiometricOutcome outcome) {
                                    QVERIFY2(!m_outcome, "answered twice");
                                    // The claim state is read the moment the answer arrives, so
                                    // false here means the answer came before Release was handled.
                                    m_releasedWhenAnswered = fake == nullptr || !fake->isClaimed();
                                    m_outcome = outcome;
                                }));
    }

private slots:
    void initTestCase()
    {
        // The fake needs a bus of its own; the whole test is skipped rather than putting it on a
        // shared bus.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("No D-Bus session bus: run this test under dbus-run-session, where a fake fprintd can be put on a "
                  "private bus.");
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "DBUS_SESSION_BUS_ADDRESS is set, but the bus is not reachable");
    }

    void init()
    {
        m_outcome.reset();
        m_releasedWhenAnswered = false;
    }

    void withoutFprintdNothingIsAvailableAndNothingIsLogged()
    {
        // Any warning at all fails the case: having no fprintd must be silent.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // The case only means something on a bus where fprintd's name is unowned.
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kService));
        FprintdBiometrics biometrics(QDBusConnection::sessionBus());

        QVERIFY(!biometrics.isDeviceSupported());
        QVERIFY(!biometrics.canCheckBiometrics());
        QVERIFY(biometrics.enrolledKinds().isEmpty());
        authenticate(biometrics);
        QTRY_VERIFY(m_outcome.has_value());
        QCOMPARE(*m_outcome, BiometricOutcome::NotAvailable);
    }

    void availability_data()
    {
        QTest::addColumn<ReaderScript>("script");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("canCheck");

        // Three scripts on top of the default: no device, no prints reported as an error, and no
        // prints sent as an empty list.
        ReaderScript noReader;
        noReader.hasDevice = false;
        ReaderScript noPrints;
        noPrints.enrolledFingers.clear();
        ReaderScript noPrintsOlderFprintd = noPrints;
        noPrintsOlderFprintd.noPrintsAsError = false;

        QTest::newRow("no reader") << noReader << false << false;
        QTest::newRow("reader, nothing enrolled") << noPrints << true << false;
        QTest::newRow("reader, nothing enrolled (older fprintd)") << noPrintsOlderFprintd << true << false;
        QTest::newRow("reader with an enrolled finger") << ReaderScript{} << true << true;
    }

    void availability()
    {
        QFETCH(ReaderScript, script);
        QFETCH(bool, supported);
        QFETCH(bool, canCheck);
        // Missing readers and prints are ordinary answers, not something to warn about.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        FakeFprintdService service(script);
        QVERIFY(service.isRegistered());
        FprintdBiometrics biometrics(QDBusConnection::sessionBus());

        QCOMPARE(biometrics.isDeviceSupported(), supported);
        QCOMPARE(biometrics.canCheckBiometrics(), canCheck);
        QCOMPARE(biometrics.enrolledKinds(),
                 canCheck ? QList<BiometricKind>{BiometricKind::Fingerprint} : QList<BiometricKind>{});
        // The lock asks these in a row: fprintd is asked once and about the calling user.
        QCOMPARE(service.reader().calls().count(QStringLiteral("GetDefaultDevice()")), 1);
        // The enrolled fingers are asked for only when a device was found, and then exactly once.
        QCOMPARE(service.reader().calls().count(QStringLiteral("ListEnrolledFingers()")), supported ? 1 : 0);

        // Where no check is possible, authenticate answers NotAvailable without touching the
        // reader, so no device call is logged.
        if (!canCheck) {
            authenticate(biometrics);
            QTRY_VERIFY(m_outcome.has_value());
            QCOMPARE(*m_outcome, BiometricOutcome::NotAvailable);
            QVERIFY(deviceCalls(service.reader()).isEmpty());
        }
    }

    void authentication_data()
    {
        QTest::addColumn<ReaderScript>("script");
        QTest::addColumn<BiometricOutcome>("expected");
        QTest::addColumn<QStringList>("expectedCalls");

        // The default reader with only its statuses replaced.
        const auto withStatuses = [](const Statuses& statuses) {
            ReaderScript script;
            script.statuses = statuses;
            return script;
        };
        ReaderScript claimRefused;
        claimRefused.claimError = QStringLiteral("AlreadyInUse");
        ReaderScript verifyRefused;
        verifyRefused.verifyStartError = QStringLiteral("Internal");

        QTest::newRow("match") << withStatuses({{QStringLiteral("verify-match"), true}})
                               << BiometricOutcome::Authenticated << kFullRun;
        QTest::newRow("no match") << withStatuses({{QStringLiteral("verify-no-match"), true}})
                                  << BiometricOutcome::Failed << kFullRun;
        // Statuses with done set to false are only progress; the last status, with done set,
        // decides the outcome.
        QTest::newRow("retries, then a match") << withStatuses({{QStringLiteral("verify-retry-scan"), false},
                                                                {QStringLiteral("verify-swipe-too-short"), false},
                                                                {QStringLiteral("verify-finger-not-centered"), false},
                                                                {QStringLiteral("verify-remove-and-retry"), false},
                                                                {QStringLiteral("verify-match"), true}})
                                               << BiometricOutcome::Authenticated << kFullRun;
        QTest::newRow("retry, then no match")
            << withStatuses({{QStringLiteral("verify-retry-scan"), false}, {QStringLiteral("verify-no-match"), true}})
            << BiometricOutcome::Failed << kFullRun;
        QTest::newRow("reader disconnected")
            << withStatuses({{QStringLiteral("verify-disconnected"), true}}) << BiometricOutcome::Error << kFullRun;
        QTest::newRow("unknown error") << withStatuses({{QStringLiteral("verify-unknown-error"), true}})
                                       << BiometricOutcome::Error << kFullRun;
        // A final status the facility does not know ends as Error, not as a match or a plain
        // failure.
        QTest::newRow("unknown final status")
            << withStatuses({{QStringLiteral("verify-something-new"), true}}) << BiometricOutcome::Error << kFullRun;
        // A refused claim ends the run at once: nothing was claimed, so nothing is released.
        QTest::newRow("claim refused") << claimRefused << BiometricOutcome::Error
                                       << QStringList{QStringLiteral("Claim()")};
        // A refused VerifyStart still releases the claim, but sends no VerifyStop, since no
        // verification runs.
        QTest::newRow("verification refused")
            << verifyRefused << BiometricOutcome::Error
            << QStringList{QStringLiteral("Claim()"), QStringLiteral("VerifyStart(any)"), QStringLiteral("Release()")};
    }

    void authentication()
    {
        QFETCH(ReaderScript, script);
        QFETCH(BiometricOutcome, expected);
        QFETCH(QStringList, expectedCalls);
        FakeFprintdService service(script);
        QVERIFY(service.isRegistered());
        FprintdBiometrics biometrics(QDBusConnection::sessionBus());

        authenticate(biometrics, &service.reader());
        QTRY_VERIFY(m_outcome.has_value());

        QCOMPARE(*m_outcome, expected);
        QCOMPARE(deviceCalls(service.reader()), expectedCalls);
        QVERIFY2(m_releasedWhenAnswered, "answered before the reader was released");
    }

    // After a finished check the reader is free again, so a second check claims anew; the log
    // shows two complete runs.
    void aCheckCanFollowTheLastOne()
    {
        ReaderScript script;
        script.statuses = {{QStringLiteral("verify-no-match"), true}};
        FakeFprintdService service(script);
        FprintdBiometrics biometrics(QDBusConnection::sessionBus());

        authenticate(biometrics, &service.reader());
        QTRY_VERIFY(m_outcome.has_value());
        m_outcome.reset();
        authenticate(biometrics, &service.reader());
        QTRY_VERIFY(m_outcome.has_value());

        QCOMPARE(*m_outcome, BiometricOutcome::Failed);
        QCOMPARE(deviceCalls(service.reader()), kFullRun + kFullRun);
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("waitForFinger");
        QTest::addColumn<QStringList>("expectedCalls");

        QTest::newRow("while the reader waits for a finger") << true << kFullRun;
        // Cancelled straight away, before the claim is answered: the facility still releases the
        // claim it asked for and never starts verifying.
        QTest::newRow("before the claim is answered")
            << false << QStringList{QStringLiteral("Claim()"), QStringLiteral("Release()")};
    }

    void cancel()
    {
        QFETCH(bool, waitForFinger);
        QFETCH(QStringList, expectedCalls);
        FakeFprintdService service(ReaderScript{});
        FprintdBiometrics biometrics(QDBusConnection::sessionBus());

        authenticate(biometrics, &service.reader());
        // Waiting for VerifyStart puts the cancel in the middle of a running verification, so
        // VerifyStop comes before Release.
        if (waitForFinger)
            QTRY_VERIFY(service.reader().calls().contains(QStringLiteral("VerifyStart(any)")));
        biometrics.cancelAuthentication();
        QTRY_VERIFY(m_outcome.has_value());

        QCOMPARE(*m_outcome, BiometricOutcome::Cancelled);
        QCOMPARE(deviceCalls(service.reader()), expectedCalls);
        QVERIFY2(m_releasedWhenAnswered, "answered before the reader was released");
    }

    void aSecondRequestIsRefusedWhileOneRuns()
    {
        FakeFprintdService service(ReaderScript{});
        FprintdBiometrics biometrics(QDBusConnection::sessionBus());
        authenticate(biometrics, &service.reader());
        QTRY_VERIFY(service.reader().calls().contains(QStringLiteral("VerifyStart(any)")));

        // A second request while one runs is answered Error at once and leaves the first
        // untouched, which still ends in one complete run.
        std::optional<BiometricOutcome> second;
        biometrics.authenticate(
            QStringLiteral("Unlock Quillbox"), BiometricPromptOptions{},
            AsyncReply<BiometricOutcome>(this, [&second](BiometricOutcome outcome) { second = outcome; }));
        QTRY_VERIFY(second.has_value());
        QCOMPARE(*second, BiometricOutcome::Error);
        QVERIFY(!m_outcome.has_value());

        // The running check is decided only now, by a status sent from the fake's own connection.
        service.sendStatus(QStringLiteral("verify-match"), true);
        QTRY_VERIFY(m_outcome.has_value());
        QCOMPARE(*m_outcome, BiometricOutcome::Authenticated);
        QCOMPARE(deviceCalls(service.reader()), kFullRun);
    }

    void onlyFprintdCanDecideACheck()
    {
        FakeFprintdService service(ReaderScript{});
        FprintdBiometrics biometrics(QDBusConnection::sessionBus());
        authenticate(biometrics, &service.reader());
        QTRY_VERIFY(service.reader().calls().contains(QStringLiteral("VerifyStart(any)")));

        // Another client on the bus forges a match for fprintd's reader. The round trip afterwards
        // makes sure the bus has dispatched the forgery before fprintd's own answer is sent.
        const QString impostorName = QStringLiteral("impostor");
        // A separate connection, so the forged signal comes from a sender that does not own
        // fprintd's name.
        QDBusConnection impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, impostorName);
        FakeFprintd::sendStatus(impostor, QStringLiteral("verify-match"), true);
        QVERIFY(impostor.interface()->isServiceRegistered(kService).value());
        QDBusConnection::disconnectFromBus(impostorName);

        // Only fprintd's own status counts: the outcome is Failed, not the forged match sent
        // before it.
        service.sendStatus(QStringLiteral("verify-no-match"), true);
        QTRY_VERIFY(m_outcome.has_value());
        QCOMPARE(*m_outcome, BiometricOutcome::Failed);
    }

    void fprintdLeavingTheBusEndsTheCheck()
    {
        FakeFprintdService service(ReaderScript{});
        FprintdBiometrics biometrics(QDBusConnection::sessionBus());
        // No fake is passed, so the release is not checked here; the case is about the outcome
        // alone.
        authenticate(biometrics);
        QTRY_VERIFY(service.reader().calls().contains(QStringLiteral("VerifyStart(any)")));

        // The name's owner goes away while the reader waits for a finger, and the facility must
        // answer Error instead of waiting forever.
        service.leaveBus();
        QTRY_VERIFY(m_outcome.has_value());
        QCOMPARE(*m_outcome, BiometricOutcome::Error);
    }

    void destroyingTheFacilityReleasesTheReader()
    {
        FakeFprintdService service(ReaderScript{});
        auto biometrics = std::make_unique<FprintdBiometrics>(QDBusConnection::sessionBus());
        authenticate(*biometrics, &service.reader());
        QTRY_VERIFY(service.reader().calls().contains(QStringLiteral("VerifyStart(any)")));

        // Destroying the facility during a verification stops and releases the reader, and the
        // reply is never called.
        biometrics.reset();

        QTRY_COMPARE(deviceCalls(service.reader()), kFullRun);
        QVERIFY(!service.reader().isClaimed());
        QVERIFY(!m_outcome.has_value());
    }
};

} // namespace test_fprintd_biometrics

QUILLBOX_TEST_MAIN(test_fprintd_biometrics::TestFprintdBiometrics)
#include "test_fprintd_biometrics.moc"
