/*
 * Checks ButtonKeys, an application-wide filter that lets Return and keypad Enter press the
 * focused button the way Space does. It is installed once in initTestCase and stays for the run.
 * Each case puts a fresh button into Shown, which places it in an active window with keyboard
 * focus, and counts its clicked signals with a QSignalSpy.
 */
#include "test_program.h"
#include "ui/controls/button_keys.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/toggle_switch.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace test_button_keys {

namespace {

using MakeButton = std::function<QAbstractButton*()>;

// A shown, active window holding the button, which has the focus.
struct Shown
{
    // The layout reparents the button into the window, so the window deletes it when Shown goes
    // out of scope; the window is made active before focusing so key clicks reach the button.
    explicit Shown(QAbstractButton* control) : button(control)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        window.show();
        QApplication::setActiveWindow(&window);
        button->setFocus(Qt::TabFocusReason);
    }

    QWidget window;
    QAbstractButton* button;
};

} // namespace

} // namespace test_button_keys

// Registers the factory type with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(test_button_keys::MakeButton)

namespace test_button_keys {

class TestButtonKeys : public QObject
{
    Q_OBJECT

private slots:
    // This first install stays for the whole run; installingTwiceKeepsOneFilter counts on it
    // already being there.
    void initTestCase() { ButtonKeys::installOn(*qApp); }

    void enterAndReturnPressAFocusedButton_data()
    {
        QTest::addColumn<MakeButton>("make");
        QTest::addColumn<int>("key");
        // Each row carries a factory rather than a widget, so every run builds its own button for
        // Shown to own.
        const MakeButton push = [] { return new QPushButton(QStringLiteral("Add Entry")); };
        const MakeButton tool = [] { return new QToolButton; };
        const MakeButton icon = [] {
            return new IconButton(AppIcon::Lock, QStringLiteral("Lock"), QStringLiteral("lock"));
        };
        const MakeButton toggle = [] { return new ToggleSwitch; };
        const MakeButton check = [] { return new QCheckBox(QStringLiteral("Remember")); };
        QTest::newRow("push button, Return") << push << int(Qt::Key_Return);
        QTest::newRow("push button, keypad Enter") << push << int(Qt::Key_Enter);
        QTest::newRow("tool button") << tool << int(Qt::Key_Return);
        QTest::newRow("icon button") << icon << int(Qt::Key_Return);
        QTest::newRow("switch") << toggle << int(Qt::Key_Enter);
        QTest::newRow("check box") << check << int(Qt::Key_Return);
    }

    void enterAndReturnPressAFocusedButton()
    {
        QFETCH(MakeButton, make);
        QFETCH(int, key);
        Shown shown(make());
        QVERIFY(shown.button->hasFocus());
        QSignalSpy clicks(shown.button, &QAbstractButton::clicked);

        // Keypad Enter is sent with KeypadModifier, as a real keypad sends it; Return carries no
        // modifier.
        QTest::keyClick(shown.button, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

        QCOMPARE(clicks.count(), 1);
        // A checkable kind must also change state, so after the one press it is checked.
        if (shown.button->isCheckable())
            QVERIFY2(shown.button->isChecked(), "a switch or check box is toggled as Space toggles it");
    }

    void aHeldKeyPressesOnce()
    {
        Shown shown(new QPushButton(QStringLiteral("Generate New Password")));
        QSignalSpy clicks(shown.button, &QAbstractButton::clicked);

        QTest::keyPress(shown.button, Qt::Key_Return);
        // The last argument marks this press as auto-repeat, as a held key produces; it must not
        // add a second click.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(shown.button, &repeat);
        QTest::keyRelease(shown.button, Qt::Key_Return);

        QCOMPARE(clicks.count(), 1);
    }

    void leavesOtherKeysAndDisabledButtonsAlone_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("enabled");
        // No row may click: a disabled button, Return with Control held, and a key other than
        // Return or Enter.
        QTest::newRow("disabled") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << true;
    }

    void leavesOtherKeysAndDisabledButtonsAlone()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, enabled);
        Shown shown(new QPushButton(QStringLiteral("Add New Category")));
        shown.button->setEnabled(enabled);
        QSignalSpy clicks(shown.button, &QAbstractButton::clicked);

        QTest::keyClick(shown.button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(clicks.count(), 0);
    }

    void aButtonWithoutFocusIgnoresAKeyPassingThrough()
    {
        // A key its focused child leaves alone reaches the button on its way up.
        Shown shown(new QPushButton(QStringLiteral("Outer")));
        // The focused widget is a child of the button, so the button itself lacks focus when
        // Return reaches it.
        auto* inner = new QWidget(shown.button);
        inner->setFocusPolicy(Qt::StrongFocus);
        inner->show();
        inner->setFocus();
        QVERIFY(inner->hasFocus());
        QSignalSpy clicks(shown.button, &QAbstractButton::clicked);

        QTest::keyClick(inner, Qt::Key_Return);

        QCOMPARE(clicks.count(), 0);
    }

    void installingTwiceKeepsOneFilter()
    {
        ButtonKeys::installOn(*qApp);
        // Counting direct children of the application shows that the second install added no
        // second filter.
        QCOMPARE(qApp->findChildren<ButtonKeys*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        Shown shown(new QPushButton(QStringLiteral("Once")));
        QSignalSpy clicks(shown.button, &QAbstractButton::clicked);
        // One Return still gives exactly one click.
        QTest::keyClick(shown.button, Qt::Key_Return);
        QCOMPARE(clicks.count(), 1);
    }
};

} // namespace test_button_keys

QUILLBOX_TEST_MAIN(test_button_keys::TestButtonKeys)
#include "test_button_keys.moc"
