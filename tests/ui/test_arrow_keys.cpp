/*
 * Tests ArrowKeys, installed on the application, together with ArrowKeyGroup. Each row builds a
 * fresh Controls window, focuses one named control, scrolls it into view, sends one arrow key, and
 * checks where the focus landed and that the scroll area did not move. Rows run in both layout
 * directions: radio buttons and group members pass the focus to the neighbour the arrow points to,
 * while plain buttons, the focusable frame and the field keep it, and with Alt a group's arrow
 * moves nothing.
 */
#include "test_program.h"
#include "ui/controls/arrow_key_group.h"
#include "ui/navigation/arrow_keys.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace test_arrow_keys {

using namespace Qt::Literals::StringLiterals;

// A window whose scroll area, taller inside than its view and scrolled halfway, holds a control of
// each kind: two plain buttons, a focusable frame, two exclusive radio buttons, a field, and two
// buttons of an arrow group.
struct Controls
{
    QWidget window;
    // The area is a child of the window with no layout, so its size is set by hand below.
    QScrollArea* area = new QScrollArea(&window);
    QWidget* content = new QWidget;

    Controls()
    {
        auto* layout = new QVBoxLayout(content);
        const auto add = [layout](QWidget* control, const QString& name) {
            control->setObjectName(name);
            layout->addWidget(control);
            return control;
        };
        // Spacing of 600 px above and below makes the content taller than the 300 px view, so
        // ensureWidgetVisible has to scroll and an arrow handled wrongly could scroll it again.
        layout->addSpacing(600);
        add(new QPushButton(u"first"_s), u"firstButton"_s);
        add(new QPushButton(u"second"_s), u"secondButton"_s);
        auto* frame = add(new QFrame, u"frame"_s);
        frame->setFocusPolicy(Qt::StrongFocus);
        frame->setMinimumHeight(30);
        add(new QRadioButton(u"one"_s), u"firstRadio"_s);
        add(new QRadioButton(u"two"_s), u"secondRadio"_s);
        add(new QLineEdit(u"text"_s), u"field"_s);
        // Parented to the content, the group is deleted with the window along with its buttons; it
        // is given the two buttons in order, up then down.
        auto* group = new ArrowKeyGroup(Qt::Vertical, content);
        group->add(add(new QPushButton(u"up"_s), u"firstGroupItem"_s));
        group->add(add(new QPushButton(u"down"_s), u"secondGroupItem"_s));
        layout->addSpacing(600);
        area->setWidget(content);
        area->setWidgetResizable(true);
        area->resize(300, 300);
        window.resize(300, 300);
        window.show();
        // Making the window active lets setFocus take effect and key events reach the focus
        // widget.
        QApplication::setActiveWindow(&window);
    }
};

class TestArrowKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ArrowKeys::installOn(*qApp); }

    // Arrows move the focus only where Qt or an arrow group keeps it among its neighbours; from any
    // other control they move neither the focus nor the area around it.
    void arrowsStayWithinTheirGroup_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("to");
        for (const auto& [direction, language] :
             {std::pair{Qt::LeftToRight, "english"}, std::pair{Qt::RightToLeft, "arabic"}}) {
            // Each row's name carries the language, as in "arabic: group, down", and the row
            // starts with the direction column; the caller streams the rest.
            const auto row = [language = language, direction = direction](const char* name) -> QTestData& {
                return QTest::addRow("%s: %s", language, name) << direction;
            };
            for (const auto& [key, name] : {std::pair{Qt::Key_Down, "down"}, std::pair{Qt::Key_Up, "up"},
                                            std::pair{Qt::Key_Left, "left"}, std::pair{Qt::Key_Right, "right"}}) {
                // Every arrow on a plain button or the frame must leave the focus where it was.
                row(qPrintable(u"button, "_s + QLatin1String(name)))
                    << u"secondButton"_s << int(key) << Qt::KeyboardModifiers() << u"secondButton"_s;
                row(qPrintable(u"frame, "_s + QLatin1String(name)))
                    << u"frame"_s << int(key) << Qt::KeyboardModifiers() << u"frame"_s;
            }
            row("button, alt+down") << u"secondButton"_s << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::AltModifier)
                                    << u"secondButton"_s;
            row("field, down") << u"field"_s << int(Qt::Key_Down) << Qt::KeyboardModifiers() << u"field"_s;
            // The radio buttons are auto-exclusive siblings, among which Qt itself moves the focus
            // down to the next.
            row("radio, down") << u"firstRadio"_s << int(Qt::Key_Down) << Qt::KeyboardModifiers() << u"secondRadio"_s;
            row("group, down") << u"firstGroupItem"_s << int(Qt::Key_Down) << Qt::KeyboardModifiers()
                               << u"secondGroupItem"_s;
            row("group, up") << u"secondGroupItem"_s << int(Qt::Key_Up) << Qt::KeyboardModifiers()
                             << u"firstGroupItem"_s;
            row("group, alt+down") << u"firstGroupItem"_s << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::AltModifier)
                                   << u"firstGroupItem"_s;
        }
    }

    void arrowsStayWithinTheirGroup()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, to);
        Controls controls;
        controls.window.setLayoutDirection(direction);
        auto* start = controls.content->findChild<QWidget*>(from);
        start->setFocus(Qt::TabFocusReason);
        controls.area->ensureWidgetVisible(start);
        // The scroll position once the start is in view; the key must leave it unchanged.
        const int scrolledTo = controls.area->verticalScrollBar()->value();

        QTest::keyClick(start, Qt::Key(key), modifiers);

        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), to);
        QCOMPARE(controls.area->verticalScrollBar()->value(), scrolledTo);
    }

    // The keys reach the field, which moves its cursor with them.
    void aFieldKeepsItsArrows()
    {
        Controls controls;
        auto* field = controls.content->findChild<QLineEdit*>(u"field"_s);
        field->setFocus(Qt::TabFocusReason);
        // Position 4 is the end of "text"; Left must bring it to 3, which shows the arrow reached
        // the field and was not taken as a focus move.
        field->setCursorPosition(4);

        QTest::keyClick(field, Qt::Key_Left);

        QCOMPARE(field->cursorPosition(), 3);
    }
};

} // namespace test_arrow_keys

QUILLBOX_TEST_MAIN(test_arrow_keys::TestArrowKeys)
#include "test_arrow_keys.moc"
