/*
 * Drives the password generator tab through its widgets and checks the generated text, the
 * strength meter, the copy path and the layout. Each widget test builds a ShownPage, whose
 * counting random source makes every generated password predictable, and finds controls by object
 * name. The static strengthFor rating is checked against a data table. The other tests change
 * options by slider, switch, keyboard or mouse and read the results back from labels, the snack
 * bar and the clipboard double in m_platform.
 */
#include "core/clipboard/clipboard_service.h"
#include "find_named.h"
#include "platform_fixture.h"
#include "screens/generator/generated_password_field.h"
#include "screens/generator/password_generator_page.h"
#include "test_program.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/toggle_switch.h"
#include "ui/snack_bar/snack_bar_host.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace test_password_generator_page {

using Strength = PasswordGeneratorPage::Strength;

} // namespace test_password_generator_page

// Sits at global scope, outside the namespace, as the macro needs, so PasswordCharacterSets can be
// a QTest data column read with QFETCH.
Q_DECLARE_METATYPE(PasswordCharacterSets)

namespace test_password_generator_page {

namespace {

// Draws 0, 1, 2, ... so that the password spells the alphabet from its start.
class CountingRandomSource : public RandomSource
{
public:
    // Returns the counter and then advances it, so the first show of a page draws 0 to 15 and its
    // password reads A to P.
    quint32 nextUInt32() override { return m_next++; }

private:
    quint32 m_next = 0;
};

// A generator tab on its own, shown in a window of the given width.
struct ShownPage
{
    // Each ShownPage gets its own counting source, so every page starts drawing from zero whatever
    // earlier tests did. The height stays 800 and only the width varies, which the layout test
    // relies on.
    explicit ShownPage(int width = 700) : page({}, std::make_unique<CountingRandomSource>())
    {
        page.resize(width, 800);
        page.show();
    }

    template <typename T> T* find(const char* name) const { return findNamed<T>(page, name); }
    QString password() const { return find<GeneratedPasswordField>("generatedPasswordField")->text(); }
    // Clicks only a checked switch, since a click toggles. Calling it on a switch that is already
    // off leaves it off rather than turning it back on.
    void switchOff(const char* name) const
    {
        auto* toggle = find<ToggleSwitch>(name);
        if (toggle->isChecked())
            toggle->click();
    }
    QString snackText() const
    {
        // The const_cast lets this const helper hand the page to forWindow, which looks up the
        // snack bar of the page's window.
        return SnackBarHost::forWindow(const_cast<PasswordGeneratorPage*>(&page))->currentText();
    }

    PasswordGeneratorPage page;
};

} // namespace

class TestPasswordGeneratorPage : public QObject
{
    Q_OBJECT

private slots:
    // Rows sit on either side of the length boundary with all four sets on: 12 still rates Strong
    // while 11 drops to Medium, and 4 to 11 stay Medium. Dropping one set at length 16 costs
    // Strong, and an empty password is Weak whatever its length and sets.
    void meterRatesTheOptions_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<PasswordCharacterSets>("sets");
        QTest::addColumn<bool>("passwordEmpty");
        QTest::addColumn<Strength>("strength");

        const PasswordCharacterSets all;
        QTest::newRow("16, all sets") << 16 << all << false << Strength::Strong;
        QTest::newRow("12, all sets") << 12 << all << false << Strength::Strong;
        QTest::newRow("11, all sets: 4") << 11 << all << false << Strength::Medium;
        QTest::newRow("8, all sets: 4") << 8 << all << false << Strength::Medium;
        QTest::newRow("7, all sets: 3") << 7 << all << false << Strength::Medium;
        QTest::newRow("4, all sets: 3") << 4 << all << false << Strength::Medium;
        QTest::newRow("upper without lower: 4")
            << 16 << PasswordCharacterSets{.includeLowercase = false} << false << Strength::Medium;
        QTest::newRow("only lower, 32: 2")
            << 32 << PasswordCharacterSets{.includeUppercase = false, .includeNumbers = false, .includeSymbols = false}
            << false << Strength::Weak;
        QTest::newRow("empty password") << 16 << all << true << Strength::Weak;
    }

    void meterRatesTheOptions()
    {
        QFETCH(int, length);
        QFETCH(PasswordCharacterSets, sets);
        QFETCH(bool, passwordEmpty);
        QTEST(PasswordGeneratorPage::strengthFor(length, sets, passwordEmpty), "strength");
    }

    void firstShowGeneratesSixteenCharactersFromAllSets()
    {
        ShownPage shown;
        // Sixteen draws of 0 to 15 give the first sixteen uppercase letters, so the default length
        // and sets show in the text itself.
        QCOMPARE(shown.password(), QStringLiteral("ABCDEFGHIJKLMNOP"));
        QCOMPARE(shown.find<QLabel>("generatorStrengthLabel")->text(), QStringLiteral("Strong"));
        QVERIFY(shown.find<IconButton>("copyGeneratedPasswordButton")->isVisible());
    }

    void optionsChangeTheMeterButNotThePassword()
    {
        ShownPage shown;
        const QString before = shown.password();
        // Options only re-rate the meter. The shown password stays until Generate is pressed, so
        // before must still match.
        shown.find<QSlider>("passwordLengthSlider")->setValue(11);
        QCOMPARE(shown.password(), before);
        QCOMPARE(shown.find<QLabel>("generatorLengthValue")->text(), QStringLiteral("11"));
        QCOMPARE(shown.find<QLabel>("generatorStrengthLabel")->text(), QStringLiteral("Medium"));

        shown.find<QSlider>("passwordLengthSlider")->setValue(16);
        // With every set off, the meter falls to Weak even at length 16.
        for (const char* name : {"uppercaseSwitch", "lowercaseSwitch", "numbersSwitch", "symbolsSwitch"})
            shown.switchOff(name);
        QCOMPARE(shown.password(), before);
        QCOMPARE(shown.find<QLabel>("generatorStrengthLabel")->text(), QStringLiteral("Weak"));
    }

    void generatingWithNoSetOnEmptiesThePasswordAndSaysWhy()
    {
        ShownPage shown;
        for (const char* name : {"uppercaseSwitch", "lowercaseSwitch", "numbersSwitch", "symbolsSwitch"})
            shown.switchOff(name);
        // Generating with no set on clears the field and hides the copy button instead of keeping
        // the old password, and the snack bar gives the reason.
        shown.find<QPushButton>("generatePasswordButton")->click();
        QCOMPARE(shown.password(), QString());
        QVERIFY(!shown.find<IconButton>("copyGeneratedPasswordButton")->isVisible());
        QCOMPARE(shown.snackText(), QStringLiteral("Please select at least one character type"));

        // The slider still stands at 16, so with only numbers on, the next password must be
        // sixteen digits.
        shown.find<ToggleSwitch>("numbersSwitch")->click();
        shown.find<QPushButton>("generatePasswordButton")->click();
        QCOMPARE(shown.password().size(), 16);
        QVERIFY(std::all_of(shown.password().cbegin(), shown.password().cend(), [](QChar c) { return c.isDigit(); }));
    }

    void tipsStandBesideTheCardsOnlyAbove1200_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("beside");
        // At 1200 the tips card stays below; at 1201 it moves to the right of the password card at
        // the same top. The tips take kTipsColumnWidth only when beside, so at 1200 the width
        // check must come out false.
        QTest::newRow("1200") << 1200 << false;
        QTest::newRow("1201") << 1201 << true;
    }

    void tipsStandBesideTheCardsOnlyAbove1200()
    {
        QFETCH(int, width);
        ShownPage shown(width);
        const QRect tips = shown.find<QWidget>("securityTipsCard")->geometry();
        const QRect password = shown.find<QPushButton>("generatePasswordButton")->parentWidget()->geometry();
        QTEST(tips.top() == password.top() && tips.left() > password.right(), "beside");
        QTEST(tips.width() == PasswordGeneratorPage::kTipsColumnWidth, "beside");
    }

    void theKeyboardDrivesLengthSwitchesAndGenerate()
    {
        ShownPage shown;
        shown.page.activateWindow();
        // Key clicks go to the focus widget, which needs an active window, so the test waits for
        // that before sending keys.
        QVERIFY(QTest::qWaitForWindowActive(&shown.page));
        auto* slider = shown.find<QSlider>("passwordLengthSlider");
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Left);
        QCOMPARE(shown.find<QLabel>("generatorLengthValue")->text(), QStringLiteral("15"));

        // One Tab from the slider reaches the uppercase switch, and Space then turns it off.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), shown.find<ToggleSwitch>("uppercaseSwitch"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!shown.find<ToggleSwitch>("uppercaseSwitch")->isChecked());

        auto* generate = shown.find<QPushButton>("generatePasswordButton");
        generate->setFocus();
        QTest::keyClick(generate, Qt::Key_Space);
        // The counter continues at 16 after the first show's sixteen draws, so the expected
        // fifteen characters start at q and run on into digits, none of them uppercase.
        QCOMPARE(shown.password(), QStringLiteral("qrstuvwxyz01234"));
    }

    void copyButtonCopiesASecretThatIsWiped()
    {
        ShownPage shown;
        shown.find<IconButton>("copyGeneratedPasswordButton")->click();
        QCOMPARE(m_platform.clipboard().text(), shown.password());
        QVERIFY(ClipboardService::hasPendingWipe());
        QCOMPARE(shown.snackText(), QStringLiteral("Password copied to clipboard, and will be cleared in 30s"));
    }

    // Nothing reached the clipboard: the user is told, as wherever a copy fails.
    void aFailedCopySaysSo()
    {
        ShownPage shown;
        // Failing writes are turned off straight after the click because m_platform is one member
        // shared by every test slot of this object.
        m_platform.clipboard().setFailingWrites(true);
        shown.find<IconButton>("copyGeneratedPasswordButton")->click();
        m_platform.clipboard().setFailingWrites(false);

        QCOMPARE(shown.snackText(),
                 QStringLiteral("Failed to decrypt password: the clipboard refused the text (test)"));
    }

    void theFieldsOwnCopyGoesThroughTheClipboardService()
    {
        ShownPage shown;
        // A wipe left pending by an earlier copy would satisfy the check below, so it is flushed
        // first.
        ClipboardService::flushPendingWipe();
        auto* field = shown.find<GeneratedPasswordField>("generatedPasswordField");
        // Selecting characters 0 to 4 of ABCDEFGHIJKLMNOP and pressing the platform Copy shortcut
        // must put ABCD on the clipboard through the service, with a wipe scheduled.
        field->setSelection(0, 4);
        QTest::keySequence(field, QKeySequence::Copy);
        QCOMPARE(m_platform.clipboard().text(), QStringLiteral("ABCD"));
        QVERIFY(ClipboardService::hasPendingWipe());
    }

    void theMouseStillSelectsThePassword()
    {
        ShownPage shown;
        auto* field = shown.find<GeneratedPasswordField>("generatedPasswordField");
        const int y = field->height() / 2;
        QTest::mousePress(field, Qt::LeftButton, {}, QPoint(2, y));
        // A plain move event carries the held left button in its buttons state, so the field
        // treats it as a drag. Press and release sit 2 pixels inside each edge so the selection
        // covers the whole text.
        QMouseEvent drag(QEvent::MouseMove, QPointF(field->width() - 2, y),
                         field->mapToGlobal(QPointF(field->width() - 2, y)), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(field, &drag);
        QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(field->width() - 2, y));
        QCOMPARE(field->selectedText(), shown.password());
    }

private:
    PlatformFixture m_platform;
};

} // namespace test_password_generator_page

QUILLBOX_TEST_MAIN(test_password_generator_page::TestPasswordGeneratorPage)
#include "test_password_generator_page.moc"
