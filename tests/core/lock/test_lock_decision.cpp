/*
 * Table-driven checks of the three LockDecision functions, each mapping lock facts to the screen
 * that should show. Every row starts with the same four facts, added by addFactColumns and read
 * back by fetchFacts into a LockFacts. Each row names the expected screen as a Shown value, which
 * viewOf turns into the LockView the function must return. onReturn also takes the screen shown
 * before and must say whether an unlock is announced; afterLockEvent also takes whether the event
 * was a lock.
 */
#include "core/lock/lock_decision.h"
#include "test_program.h"

#include <QTest>

namespace test_lock_decision {

namespace {

using Setup = LockService::Setup;

// Names the three screens a row can expect; viewOf maps App to unlocked, Passcode to locked, and
// PasscodeSetup to locked with setupMode set, so a setup screen is also a locked one.
enum class Shown { App, Passcode, PasscodeSetup };

LockView viewOf(Shown shown)
{
    return {.locked = shown != Shown::App, .setupMode = shown == Shown::PasscodeSetup};
}

// Builds the facts in the same order as the four shared columns, so a row's first four values read
// straight across.
LockFacts facts(bool autoLock, bool lockedByHand, Setup setup, bool due)
{
    return {.autoLock = autoLock, .lockedByHand = lockedByHand, .setup = setup, .due = due};
}

} // namespace

} // namespace test_lock_decision

// The data columns carry Shown and Setup values, which QTest can store only once they are
// registered as metatypes; the macro specializes a Qt template and so sits outside the namespace.
Q_DECLARE_METATYPE(test_lock_decision::Shown)
Q_DECLARE_METATYPE(test_lock_decision::Setup)

namespace test_lock_decision {

class TestLockDecision : public QObject
{
    Q_OBJECT

private:
    // The facts of each row, in the columns every table shares.
    static void addFactColumns()
    {
        // Every _data function calls this first, so each newRow streams autoLock, lockedByHand,
        // setup and due before its own columns.
        QTest::addColumn<bool>("autoLock");
        QTest::addColumn<bool>("lockedByHand");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("due");
    }
    // QFETCH reads the current row, so this works only while one of the test functions below is
    // running on a row.
    static LockFacts fetchFacts()
    {
        QFETCH(bool, autoLock);
        QFETCH(bool, lockedByHand);
        QFETCH(Setup, setup);
        QFETCH(bool, due);
        return facts(autoLock, lockedByHand, setup, due);
    }

private slots:
    void atStart_data()
    {
        addFactColumns();
        QTest::addColumn<Shown>("shown");
        QTest::newRow("set up, not due") << true << false << Setup::SetUp << false << Shown::App;
        QTest::newRow("set up, due") << true << false << Setup::SetUp << true << Shown::Passcode;
        QTest::newRow("set up, locked by hand") << true << true << Setup::SetUp << false << Shown::Passcode;
        QTest::newRow("no passcode") << true << false << Setup::NotSetUp << true << Shown::PasscodeSetup;
        // A keyring that cannot be read must not offer to replace the passcode, nor skip it.
        QTest::newRow("store cannot tell") << true << false << Setup::Unknown << false << Shown::Passcode;
        // With auto-lock off, neither a due rule, a missing passcode nor an unreadable store
        // locks; only a lock by hand does, as the last two rows show.
        QTest::newRow("auto-lock off, due") << false << false << Setup::SetUp << true << Shown::App;
        QTest::newRow("auto-lock off, no passcode") << false << false << Setup::NotSetUp << true << Shown::App;
        QTest::newRow("auto-lock off, store cannot tell") << false << false << Setup::Unknown << true << Shown::App;
        QTest::newRow("auto-lock off, locked by hand") << false << true << Setup::SetUp << false << Shown::Passcode;
        QTest::newRow("auto-lock off, locked by hand, no passcode")
            << false << true << Setup::NotSetUp << false << Shown::PasscodeSetup;
    }

    // The whole LockView is compared, so locked and setupMode must both match the expected screen.
    void atStart()
    {
        QFETCH(Shown, shown);
        QCOMPARE(LockDecision::atStart(fetchFacts()), viewOf(shown));
    }

    void onReturn_data()
    {
        addFactColumns();
        QTest::addColumn<Shown>("before");
        QTest::addColumn<Shown>("after");
        QTest::addColumn<bool>("announceUnlock");
        QTest::newRow("app, not due") << true << false << Setup::SetUp << false << Shown::App << Shown::App << false;
        QTest::newRow("app, due") << true << false << Setup::SetUp << true << Shown::App << Shown::Passcode << false;
        QTest::newRow("passcode, still due")
            << true << false << Setup::SetUp << true << Shown::Passcode << Shown::Passcode << false;
        QTest::newRow("auto-lock off, app")
            << false << false << Setup::SetUp << true << Shown::App << Shown::App << false;
        // Turning auto-lock off is no way past a passcode that is already being asked for.
        QTest::newRow("auto-lock turned off while asking")
            << false << false << Setup::SetUp << true << Shown::Passcode << Shown::Passcode << false;
        // The only row that announces an unlock: leaving setup once auto-lock is off opens the app
        // without a passcode being entered.
        QTest::newRow("auto-lock turned off during setup")
            << false << false << Setup::NotSetUp << true << Shown::PasscodeSetup << Shown::App << true;
        QTest::newRow("auto-lock off, locked by hand")
            << false << true << Setup::SetUp << false << Shown::Passcode << Shown::Passcode << false;
        QTest::newRow("auto-lock off, locked by hand during setup")
            << false << true << Setup::NotSetUp << false << Shown::PasscodeSetup << Shown::PasscodeSetup << false;
        // The facts on return are new, so a passcode lost while away moves the app to setup, and a
        // store that cannot tell asks for the passcode even when not due.
        QTest::newRow("passcode lost while away")
            << true << false << Setup::NotSetUp << true << Shown::App << Shown::PasscodeSetup << false;
        QTest::newRow("keyring locked while away")
            << true << false << Setup::Unknown << false << Shown::App << Shown::Passcode << false;
    }

    void onReturn()
    {
        QFETCH(Shown, before);
        QFETCH(Shown, after);
        QFETCH(bool, announceUnlock);
        const LockDecision::Outcome expected{.view = viewOf(after), .announceUnlock = announceUnlock};
        QCOMPARE(LockDecision::onReturn(fetchFacts(), viewOf(before)), expected);
    }

    // In every row the lockedByHand fact agrees with the locked column.
    void afterLockEvent_data()
    {
        addFactColumns();
        QTest::addColumn<bool>("locked");
        QTest::addColumn<Shown>("shown");
        QTest::newRow("lock") << true << true << Setup::SetUp << true << true << Shown::Passcode;
        QTest::newRow("lock without a passcode")
            << true << true << Setup::NotSetUp << true << true << Shown::PasscodeSetup;
        QTest::newRow("lock, store cannot tell") << true << true << Setup::Unknown << true << true << Shown::Passcode;
        // A verified unlock shows the app whatever the five-minute rule would say.
        QTest::newRow("unlock") << true << false << Setup::SetUp << true << false << Shown::App;
        QTest::newRow("unlock after a passcode reset")
            << true << false << Setup::NotSetUp << true << false << Shown::PasscodeSetup;
        // Even a verified unlock does not open the app while the store cannot tell whether a
        // passcode exists.
        QTest::newRow("unlock, store cannot tell")
            << true << false << Setup::Unknown << false << false << Shown::Passcode;
        // Nobody wants a lock: the unlock that ended a setup under auto-lock off stays an unlock.
        QTest::newRow("unlock, auto-lock off, no passcode")
            << false << false << Setup::NotSetUp << true << false << Shown::App;
        // A lock by hand with no passcode leads to setup even when auto-lock is off.
        QTest::newRow("lock, auto-lock off, no passcode")
            << false << true << Setup::NotSetUp << true << true << Shown::PasscodeSetup;
    }

    void afterLockEvent()
    {
        QFETCH(bool, locked);
        QFETCH(Shown, shown);
        QCOMPARE(LockDecision::afterLockEvent(locked, fetchFacts()), viewOf(shown));
    }
};

} // namespace test_lock_decision

// Q_OBJECT sits in a class defined in this source file, so its moc output is included right after.
QUILLBOX_TEST_GUILESS_MAIN(test_lock_decision::TestLockDecision)
#include "test_lock_decision.moc"
