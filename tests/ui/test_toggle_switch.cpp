/*
 * Drives a toggle switch with keys, mouse clicks and code, and checks its checked state and the
 * toggled and clicked signals it reports as a QAbstractButton. init builds, shows and focuses a
 * fresh switch before each test, waiting until it is exposed so key and mouse events reach it.
 * cleanup destroys it afterwards, so no state carries from one test to the next.
 */
#include "test_program.h"
#include "ui/controls/toggle_switch.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

namespace test_toggle_switch {

// The switch as a checkable button: what turns it, what it reports, and what leaves it alone.
class TestToggleSwitch : public QObject
{
    Q_OBJECT

    std::unique_ptr<ToggleSwitch> m_switch;

private slots:
    void init()
    {
        m_switch = std::make_unique<ToggleSwitch>();
        m_switch->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_switch.get()));
        m_switch->setFocus();
    }

    void cleanup() { m_switch.reset(); }

    void spaceTurnsItOnAndOffAgain()
    {
        QSignalSpy toggled(m_switch.get(), &QAbstractButton::toggled);

        QTest::keyClick(m_switch.get(), Qt::Key_Space);
        QVERIFY(m_switch->isChecked());
        QTest::keyClick(m_switch.get(), Qt::Key_Space);
        QVERIFY(!m_switch->isChecked());

        QCOMPARE(toggled.size(), 2);
        // Each toggled emission carries the new state: on first, then off.
        QCOMPARE(toggled.at(0).at(0).toBool(), true);
        QCOMPARE(toggled.at(1).at(0).toBool(), false);
    }

    void aHeldSpaceTurnsItOnce()
    {
        QSignalSpy toggled(m_switch.get(), &QAbstractButton::toggled);

        // One press, then three presses whose last constructor argument marks them as
        // auto-repeats, then one release; however long the key is held, only one toggle may
        // result.
        QTest::keyPress(m_switch.get(), Qt::Key_Space);
        for (int repeat = 0; repeat < 3; ++repeat) {
            QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
            QCoreApplication::sendEvent(m_switch.get(), &repeated);
        }
        QTest::keyRelease(m_switch.get(), Qt::Key_Space);

        QVERIFY(m_switch->isChecked());
        QCOMPARE(toggled.size(), 1);
    }

    void aClickAnywhereOnItTurnsIt_data()
    {
        QTest::addColumn<QPoint>("where");
        QTest::newRow("centre") << QPoint(30, 20);
        // A point one pixel in from the corner lies in the margin kept for the focus ring, yet
        // must still count as a hit.
        QTest::newRow("corner of the focus ring's margin") << QPoint(1, 1);
    }

    void aClickAnywhereOnItTurnsIt()
    {
        QFETCH(QPoint, where);
        QSignalSpy clicked(m_switch.get(), &QAbstractButton::clicked);

        QTest::mouseClick(m_switch.get(), Qt::LeftButton, {}, where);

        QVERIFY(m_switch->isChecked());
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toBool(), true);
    }

    void setFromCodeItReportsToggledButNotClicked()
    {
        QSignalSpy toggled(m_switch.get(), &QAbstractButton::toggled);
        QSignalSpy clicked(m_switch.get(), &QAbstractButton::clicked);

        m_switch->setChecked(true);
        // Setting the same state a second time emits nothing more, and a change made from code
        // never emits clicked.
        m_switch->setChecked(true);

        QVERIFY(m_switch->isChecked());
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(clicked.size(), 0);
    }

    void otherKeysAndADisabledSwitchLeaveItAlone_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("key");
        // Keys are stored as int in the data and cast back to Qt::Key when sent.
        QTest::newRow("letter") << true << int(Qt::Key_A);
        QTest::newRow("tab") << true << int(Qt::Key_Tab);
        QTest::newRow("space while disabled") << false << int(Qt::Key_Space);
    }

    void otherKeysAndADisabledSwitchLeaveItAlone()
    {
        QFETCH(bool, enabled);
        QFETCH(int, key);
        m_switch->setEnabled(enabled);
        QSignalSpy toggled(m_switch.get(), &QAbstractButton::toggled);

        QTest::keyClick(m_switch.get(), Qt::Key(key));
        // A disabled switch also gets a mouse click, so neither space nor the mouse may turn it.
        if (!enabled)
            QTest::mouseClick(m_switch.get(), Qt::LeftButton);

        QVERIFY(!m_switch->isChecked());
        QCOMPARE(toggled.size(), 0);
    }
};

} // namespace test_toggle_switch

QUILLBOX_TEST_MAIN(test_toggle_switch::TestToggleSwitch)
#include "test_toggle_switch.moc"
