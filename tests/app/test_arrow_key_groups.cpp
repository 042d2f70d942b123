/*
 * Checks arrow-key focus movement inside grouped controls once ArrowKeys is installed on the
 * application. Each data row names a group, a layout direction, the object name of the starting
 * widget, a key and the object name that must hold focus afterwards. Shown builds a new window
 * with that group for each row, so no focus state carries over between rows. Rows cover the
 * language picker as a dialog and as a sheet, the lock keypad and a confirmation's button row, in
 * both directions, including edge moves where focus must stay in place.
 */
#include "find_named.h"
#include "lock_fixture.h"
#include "screens/lock/lock_screen.h"
#include "screens/settings/language_section.h"
#include "test_program.h"
#include "ui/controls/ui_animations.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/navigation/arrow_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

namespace test_arrow_key_groups {

using namespace Qt::StringLiterals;

namespace {

enum class Group { LanguageDialog, LanguageSheet, Keypad, DialogRow };

// A window of the given width showing the group as a user reaches it: the language box's picker
// (a dialog on wide windows, a sheet on narrow ones), the lock screen's keypad, or a confirmation
// with its Cancel and Delete buttons.
struct Shown
{
    // Builds the window, opens the group and makes the window active, so a row can focus a named
    // widget at once.
    Shown(Group group, Qt::LayoutDirection direction)
    {
        // Set before any child is added, so the group's widgets take the row's direction.
        window.setLayoutDirection(direction);
        const bool narrow = group == Group::LanguageSheet;
        // The narrow width and setDesktop(false) both follow the sheet case, and the wide window
        // with setDesktop(true) gives the dialog.
        window.resize(narrow ? 700 : 1200, 800);
        auto* layout = new QVBoxLayout(&window);
        switch (group) {
        case Group::LanguageDialog:
        case Group::LanguageSheet: {
            auto* section = new LanguageSection;
            section->setDesktop(!narrow);
            layout->addWidget(section);
            window.show();
            // Clicking the language button opens the picker, so its languageItem widgets exist for
            // findChild.
            findNamed<QAbstractButton>(*section, "settingsLanguageButton")->click();
            break;
        }
        case Group::Keypad:
            // Only the keypad's buttons are used, and the callback does nothing here.
            layout->addWidget(new LockScreen(false, false, [] {}));
            window.show();
            break;
        case Group::DialogRow:
            window.show();
            (new ConfirmDialog(&window, u"Delete"_s, u"Delete it?"_s, u"Cancel"_s, u"Delete"_s,
                               ConfirmDialog::Style::Destructive))
                ->open();
            break;
        }
        // Making the window active and running events lets the row's setFocus and key presses take
        // effect.
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }

    // Members are built in declaration order, so the fixture exists before the window and its
    // widgets.
    LockFixture lock;
    QWidget window;
};

} // namespace

class TestArrowKeyGroups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        UiAnimations::setEnabled(false);
        // Installed once on the application and used by every row.
        ArrowKeys::installOn(*qApp);
    }

    // The arrows walk each group that says it is one, both ways, as the eye sees it (a row is
    // mirrored in right-to-left, the keypad keeps a phone's order), and stop at the group's ends.
    void arrowsWalkTheGroupAndStopAtItsEnds_data()
    {
        QTest::addColumn<Group>("group");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        const QString english = u"languageItem_en"_s;
        const QString cancel = u"confirmDialogCancel"_s;
        const QString confirm = u"confirmDialogConfirm"_s;
        // Each row is added twice, in left-to-right and right-to-left. Onward and back swap keys
        // in right-to-left, so a row follows the order the eye sees.
        for (const auto& [direction, language] :
             {std::pair{Qt::LeftToRight, "english"}, std::pair{Qt::RightToLeft, "arabic"}}) {
            const bool rtl = direction == Qt::RightToLeft;
            const int onward = rtl ? Qt::Key_Left : Qt::Key_Right;
            const int back = rtl ? Qt::Key_Right : Qt::Key_Left;
            const auto row = [language = language, direction = direction](
                                 const QString& name, Group group, const QString& from, int key, const QString& to) {
                QTest::addRow("%s: %s", language, qPrintable(name)) << group << direction << from << key << to;
            };
            for (const Group group : {Group::LanguageDialog, Group::LanguageSheet}) {
                const QString place = group == Group::LanguageDialog ? u"dialog"_s : u"sheet"_s;
                row(place + u" languages, down"_s, group, english, Qt::Key_Down, u"languageItem_es"_s);
                // Up from English reaches German and down reaches Spanish, so the list order puts
                // those next to English.
                row(place + u" languages, up"_s, group, english, Qt::Key_Up, u"languageItem_de"_s);
                row(place + u" languages, up at the first"_s, group, u"languageItem_ar"_s, Qt::Key_Up,
                    u"languageItem_ar"_s);
                row(place + u" languages, down at the last"_s, group, u"languageItem_zh_Hant_TW"_s, Qt::Key_Down,
                    u"languageItem_zh_Hant_TW"_s);
                // A list has no horizontal neighbour, so the onward key leaves focus on English.
                row(place + u" languages, across"_s, group, english, onward, english);
            }
            // The keypad rows use the same keys in both directions, since the keypad keeps a
            // phone's order. For example, 5 goes down to 8, 8 goes down to 0, and 0 goes right to
            // backspace.
            row(u"keypad, right"_s, Group::Keypad, u"passcodeKey1"_s, Qt::Key_Right, u"passcodeKey2"_s);
            row(u"keypad, left"_s, Group::Keypad, u"passcodeKey2"_s, Qt::Key_Left, u"passcodeKey1"_s);
            row(u"keypad, down"_s, Group::Keypad, u"passcodeKey5"_s, Qt::Key_Down, u"passcodeKey8"_s);
            row(u"keypad, up"_s, Group::Keypad, u"passcodeKey5"_s, Qt::Key_Up, u"passcodeKey2"_s);
            row(u"keypad, down to 0"_s, Group::Keypad, u"passcodeKey8"_s, Qt::Key_Down, u"passcodeKey0"_s);
            row(u"keypad, right to backspace"_s, Group::Keypad, u"passcodeKey0"_s, Qt::Key_Right,
                u"passcodeKeyBackspace"_s);
            row(u"keypad, up from backspace"_s, Group::Keypad, u"passcodeKeyBackspace"_s, Qt::Key_Up,
                u"passcodeKey9"_s);
            // Left of 0 and below 7 is an empty place, so focus stays where it is.
            row(u"keypad, left at the empty place"_s, Group::Keypad, u"passcodeKey0"_s, Qt::Key_Left,
                u"passcodeKey0"_s);
            row(u"keypad, down at the empty place"_s, Group::Keypad, u"passcodeKey7"_s, Qt::Key_Down,
                u"passcodeKey7"_s);
            row(u"keypad, up at the top"_s, Group::Keypad, u"passcodeKey2"_s, Qt::Key_Up, u"passcodeKey2"_s);
            row(u"keypad, right at the edge"_s, Group::Keypad, u"passcodeKey6"_s, Qt::Key_Right, u"passcodeKey6"_s);
            row(u"keypad, down at the bottom"_s, Group::Keypad, u"passcodeKeyBackspace"_s, Qt::Key_Down,
                u"passcodeKeyBackspace"_s);
            row(u"dialog row, onward"_s, Group::DialogRow, cancel, onward, confirm);
            row(u"dialog row, back"_s, Group::DialogRow, confirm, back, cancel);
            row(u"dialog row, onward at the last"_s, Group::DialogRow, confirm, onward, confirm);
            row(u"dialog row, back at the first"_s, Group::DialogRow, cancel, back, cancel);
            // A button row has no vertical neighbour, so Down keeps focus on Cancel.
            row(u"dialog row, down"_s, Group::DialogRow, cancel, Qt::Key_Down, cancel);
        }
    }

    void arrowsWalkTheGroupAndStopAtItsEnds()
    {
        QFETCH(Group, group);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        Shown shown(group, direction);
        // The row names its start by object name. The failure message prints that name when it is
        // not found.
        auto* start = shown.window.findChild<QWidget*>(from);
        QVERIFY2(start, qPrintable(from));
        // Focus is set and confirmed first, so a wrong result can only come from the key press.
        start->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), start);

        // The column holds an int, so it is cast back to Qt::Key for the click.
        QTest::keyClick(start, Qt::Key(key));

        QVERIFY(QApplication::focusWidget());
        // The result is compared by object name, the same way the rows name their widgets.
        QCOMPARE(QApplication::focusWidget()->objectName(), to);
    }
};

} // namespace test_arrow_key_groups

QUILLBOX_TEST_MAIN(test_arrow_key_groups::TestArrowKeyGroups)
#include "test_arrow_key_groups.moc"
