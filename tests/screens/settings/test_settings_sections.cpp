/*
 * Qt Test suite for the settings screen's sections: the language row and its picker, the device
 * card, the about section with its info dialogs, the legal texts and the help box. Most tests
 * build a section under a window, click named buttons, then check labels, accessibility state,
 * focus or what the fakes recorded. FakeApp is the parent for tests that need a LocaleChooser, so
 * the language section has an object to read the locale from and to switch. The PlatformFixture
 * member supplies the clock, clipboard and URL launcher for every test function, so state set
 * there carries over between test functions. Rendering tests grab widgets as images and measure
 * their ink to check alignment and arrow direction, and each one that changes the application's
 * layout direction puts it back with a scope guard.
 */
#include "app_localizations.h"
#include "app_localizations_delegate.h"
#include "build_settings.h"
#include "catalogue_holder.h"
#include "core/l10n/locale_chooser.h"
#include "find_named.h"
#include "ink.h"
#include "log_capture.h"
#include "platform_fixture.h"
#include "screens/settings/about_section.h"
#include "screens/settings/data_management_section.h"
#include "screens/settings/device_section.h"
#include "screens/settings/help_support_widget.h"
#include "screens/settings/language_section.h"
#include "screens/settings/privacy_policy_widget.h"
#include "screens/settings/supported_languages.h"
#include "screens/settings/terms_of_service_widget.h"
#include "test_program.h"
#include "ui/controls/card.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/text_label.h"
#include "ui/dialogs/bottom_sheet.h"
#include "ui/dialogs/dialog_card.h"
#include "ui/snack_bar/snack_bar_host.h"
#include "visual_order.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>

namespace test_settings_sections {

using namespace Qt::StringLiterals;

namespace {

// Parses a locale code for test data. The optional is dereferenced unchecked, so the text must be
// a code that AppLocale::fromString accepts.
AppLocale locale(const char* text)
{
    return *AppLocale::fromString(QString::fromLatin1(text));
}

// Stands in for the app object: holds the chosen locale and records every switch.
class FakeApp : public QWidget, public LocaleChooser
{
public:
    // An empty chosen locale stands for following the system, and currentLocale then still reports
    // the resolved one.
    const std::optional<AppLocale>& chosenLocale() const override { return chosen; }
    const AppLocale& currentLocale() const override { return resolved; }
    void setLocale(const AppLocale& wanted) override
    {
        // Every call is recorded, even one that picks the locale already in use, so tests can
        // check both whether and how often the app switched.
        chosen = wanted;
        switched << wanted.toString();
    }

    std::optional<AppLocale> chosen;
    // The locale in use. It is kept apart from chosen so tests can make the two differ, such as an
    // Arabic choice while English is resolved.
    AppLocale resolved{QStringLiteral("en")};
    QStringList switched;
};

// The texts a view shows, top to bottom.
QStringList labelTexts(const QWidget& view)
{
    // Labels come in the order findChildren returns them, and tests only count them, check
    // membership or read fixed positions.
    QStringList texts;
    for (const QLabel* label : view.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// Builds a section in the window and gives the label under test.
using LabelIn = std::function<QLabel*(FakeApp& window)>;

QLabel* languageNameIn(FakeApp& window, const char* item)
{
    // The section's only parent is the window, so it can reach the FakeApp. The button click opens
    // the picker, whose items are then looked up from the window rather than from the section.
    auto* section = new LanguageSection(&window);
    findNamed<QAbstractButton>(*section, "settingsLanguageButton")->click();
    return findNamed<QAbstractButton>(window, item)->findChild<TextLabel*>();
}

} // namespace

} // namespace test_settings_sections

// LabelIn must be registered as a metatype so QTest::addColumn and QFETCH can carry the builder
// lambdas as test data.
Q_DECLARE_METATYPE(test_settings_sections::LabelIn)

namespace test_settings_sections {

class TestSettingsSections : public QObject
{
    Q_OBJECT

private:
    // Shared by every test function, so the fake URL launcher, clock and clipboard keep what
    // earlier tests left in them unless a test resets them.
    PlatformFixture m_platform;

private slots:
    void matchesLocalesByLanguageScriptAndCountry_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("shownName");
        // Rows with an exact match give that language's entry. The rows without one all expect the
        // Arabic entry, which the fixed-order test shows is first in the list.
        QTest::newRow("English") << u"en"_s << u"English"_s;
        QTest::newRow("Taiwan") << u"zh_Hant_TW"_s << u"繁體中文（台灣） (Traditional Chinese - Taiwan)"_s;
        QTest::newRow("Hong Kong") << u"zh-hant-hk"_s << u"繁體中文（香港） (Traditional Chinese - Hong Kong)"_s;
        QTest::newRow("Simplified") << u"zh"_s << u"简体中文 (Simplified Chinese)"_s;
        QTest::newRow("Chinese for Taiwan without script") << u"zh_TW"_s << u"العربية (Arabic)"_s;
        QTest::newRow("a country variant") << u"en_US"_s << u"العربية (Arabic)"_s;
        QTest::newRow("deprecated code") << u"iw"_s << u"العربية (Arabic)"_s;
    }

    void matchesLocalesByLanguageScriptAndCountry()
    {
        QFETCH(QString, current);
        QFETCH(QString, shownName);
        // The marks that keep each part's direction are not what this compares.
        QString name = SupportedLanguages::shownFor(*AppLocale::fromString(current)).name;
        // U+2068 and U+2069 open and close a directional isolate around the native name. They are
        // removed so the row compares only the visible characters.
        QCOMPARE(name.remove(QChar(0x2068)).remove(QChar(0x2069)), shownName);
    }

    // In a Latin list (the German picker, say) as in any other, a name reads as "native (English)":
    // the Arabic name does not turn its line around into "(Arabic) العربية".
    void eachNameReadsNativeFirstInAnyList()
    {
        for (const SupportedLanguage& language : SupportedLanguages::all()) {
            const QString& name = language.name;
            // Names without an English part in brackets have no order to check, so they are
            // skipped.
            const qsizetype english = name.indexOf(u" ("_s);
            if (english < 0)
                continue;
            // The first letter starts the native name. The checked position is english + 1, the
            // opening bracket, because english points at the space before it.
            const auto letter = std::find_if(name.cbegin(), name.cend(), [](QChar c) { return c.isLetter(); });
            // VisualOrder::xOf gives the horizontal position where a character is drawn. The
            // native name must be drawn left of the bracket, so "العربية (Arabic)" fails if its
            // line turns around.
            QVERIFY2(VisualOrder::xOf(name, letter - name.cbegin()) < VisualOrder::xOf(name, english + 1),
                     qPrintable(name));
        }
    }

    void offersTheThirteenLanguagesInFixedOrder()
    {
        QStringList codes;
        for (const SupportedLanguage& language : SupportedLanguages::all())
            codes << language.locale.toString();
        QCOMPARE(codes, QStringList({u"ar"_s, u"de"_s, u"en"_s, u"es"_s, u"fr"_s, u"it"_s, u"ja"_s, u"ko"_s, u"nl"_s,
                                     u"pt"_s, u"zh"_s, u"zh_Hant_HK"_s, u"zh_Hant_TW"_s}));
        // The badge for the Traditional Chinese of Taiwan is just "ZH", with no script or country
        // in it.
        QCOMPARE(SupportedLanguages::badgeText(locale("zh_Hant_TW")), QStringLiteral("ZH"));
    }

    void thePickerMarksOnlyTheCurrentLanguage_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("wide, Taiwan") << 1200 << u"zh_Hant_TW"_s << QStringList{u"languageItem_zh_Hant_TW"_s};
        QTest::newRow("narrow, English") << 700 << u"en"_s << QStringList{u"languageItem_en"_s};
        // en_US matches no entry in the list, so no radio button may be checked.
        QTest::newRow("wide, none matches") << 1200 << u"en_US"_s << QStringList();
    }

    void thePickerMarksOnlyTheCurrentLanguage()
    {
        QFETCH(int, width);
        QFETCH(QString, chosen);
        QFETCH(QStringList, marked);
        FakeApp app;
        app.chosen = *AppLocale::fromString(chosen);
        app.resize(width, 800);
        auto* section = new LanguageSection(&app);
        // The same 768-pixel threshold decides below: 1200 opens a DialogCard and 700 a
        // BottomSheet.
        section->setDesktop(width > 768);
        app.show();
        findNamed<QAbstractButton>(*section, "settingsLanguageButton")->click();

        const bool wide = width > 768;
        QCOMPARE(app.findChild<DialogCard*>(QStringLiteral("languageSelectorDialog")) != nullptr, wide);
        QCOMPARE(app.findChild<BottomSheet*>(QStringLiteral("languageSelectorSheet")) != nullptr, !wide);
        QStringList checked;
        QStringList all;
        // Only buttons named languageItem_ are counted, so the picker's other buttons are left
        // out.
        for (QAbstractButton* item : app.findChildren<QAbstractButton*>()) {
            if (!item->objectName().startsWith(QLatin1String("languageItem_")))
                continue;
            all << item->objectName();
            if (item->isChecked())
                checked << item->objectName();
            // One language of the list: radio buttons, never check boxes.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
            QCOMPARE(accessible->role(), QAccessible::RadioButton);
            QVERIFY(accessible->state().checkable);
            QCOMPARE(bool(accessible->state().checked), item->isChecked());
        }
        // Thirteen items, one for each entry the fixed-order test lists.
        QCOMPARE(all.size(), 13);
        QCOMPARE(checked, marked);
    }

    void choosingALanguageSwitchesTheAppAndClosesThePicker_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("dialog") << 1200;
        QTest::newRow("sheet") << 700;
    }

    void choosingALanguageSwitchesTheAppAndClosesThePicker()
    {
        QFETCH(int, width);
        FakeApp app;
        app.resize(width, 800);
        auto* section = new LanguageSection(&app);
        section->setDesktop(width > 768);
        app.show();
        QCOMPARE(findNamed<QLabel>(*section, "settingsLanguageName")->text(), QStringLiteral("English"));
        findNamed<QAbstractButton>(*section, "settingsLanguageButton")->click();
        // English is already in use, but choosing it still calls setLocale once.
        findNamed<QAbstractButton>(app, "languageItem_en")->click();
        // The German item is looked up right after the click, before the picker is expected to
        // close. The close is only checked by QTRY_VERIFY below, which waits for it.
        findNamed<QAbstractButton>(app, "languageItem_de");
        QCOMPARE(app.switched, QStringList{u"en"_s});
        // QTRY_VERIFY polls because the picker closes after the click returns, not during it.
        QTRY_VERIFY(!app.findChild<QAbstractButton*>(QStringLiteral("languageItem_de")));
    }

    void closingTheDialogChangesNothing()
    {
        FakeApp app;
        app.resize(1200, 800);
        auto* section = new LanguageSection(&app);
        section->setDesktop(true);
        app.show();
        findNamed<QAbstractButton>(*section, "settingsLanguageButton")->click();
        findNamed<QPushButton>(app, "languageSelectorCloseButton")->click();
        QTRY_VERIFY(!app.findChild<DialogCard*>(QStringLiteral("languageSelectorDialog")));
        // Dismissing with the close button must leave setLocale uncalled.
        QVERIFY(app.switched.isEmpty());
    }

    void aRowBuiltBeforeItIsPlacedNamesTheLanguageInUse_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("resolved");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("badge");
        // The native name is isolated, so it keeps its own direction inside a text of the other.
        QTest::newRow("chosen Arabic") << u"ar"_s << u"en"_s << u"\u2068العربية\u2069 (Arabic)"_s << u"AR"_s;
        // An empty chosen leaves FakeApp::chosen unset, as when following the system, so the row
        // must show the resolved German.
        QTest::newRow("following the system") << QString() << u"de"_s << u"\u2068Deutsch\u2069 (German)"_s << u"DE"_s;
    }

    // A lazily built settings page makes its sections before they hang below the app object.
    void aRowBuiltBeforeItIsPlacedNamesTheLanguageInUse()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, resolved);
        QFETCH(QString, shownName);
        QFETCH(QString, badge);
        FakeApp app;
        if (!chosen.isEmpty())
            app.chosen = *AppLocale::fromString(chosen);
        app.resolved = *AppLocale::fromString(resolved);
        // The section is made without a parent and only reaches the app through the layout below,
        // so it must find the LocaleChooser once placed, not at construction.
        auto* section = new LanguageSection;
        (new QVBoxLayout(&app))->addWidget(section);
        app.show();

        QCOMPARE(findNamed<QLabel>(*section, "settingsLanguageName")->text(), shownName);
        QCOMPARE(findNamed<QLabel>(*section, "languageBadge")->text(), badge);
        // The button's accessible name repeats the shown name, isolate marks included.
        QCOMPARE(findNamed<QAbstractButton>(*section, "settingsLanguageButton")->accessibleName(), shownName);
    }

    // A plain QWidget is no LocaleChooser, so choosing a language has nothing to switch.
    void withoutAnAppObjectThePickerStaysOpen()
    {
        QWidget window;
        window.resize(1200, 800);
        auto* section = new LanguageSection(&window);
        section->setDesktop(true);
        window.show();
        findNamed<QAbstractButton>(*section, "settingsLanguageButton")->click();
        findNamed<QAbstractButton>(window, "languageItem_fr")->click();
        // 400 ms leaves time for a close that does happen. The French item must still exist after
        // it.
        QTest::qWait(400);
        QVERIFY(window.findChild<QAbstractButton*>(QStringLiteral("languageItem_fr")));
    }

    void showsTheDeviceAndCopiesItsIdAlone_data()
    {
        QTest::addColumn<std::optional<QString>>("deviceId");
        QTest::newRow("with an ID") << std::optional<QString>(QStringLiteral("6f1c2b9e-0d4a-5c3e-9a7b-1e2f3a4b5c6d"));
        QTest::newRow("empty ID") << std::optional<QString>(QString());
        QTest::newRow("no ID") << std::optional<QString>();
    }

    void showsTheDeviceAndCopiesItsIdAlone()
    {
        QFETCH(std::optional<QString>, deviceId);
        QWidget window;
        auto* section = new DeviceSection(&window);
        // A section without a card stays hidden until setCard is called.
        QVERIFY(!section->isVisibleTo(&window));
        // The clock is set 61 minutes after lastActivityDate, which the label rounds to "1 hour
        // ago".
        m_platform.clock().setNow(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
        section->setCard({.platform = QStringLiteral("ThinkPad X1"),
                          .lastActivityDate = QStringLiteral("2026-03-01T10:59:00.000"),
                          .currentDevice = true,
                          .deviceUuid = deviceId});
        window.show();
        QVERIFY(section->isVisibleTo(&window));
        QCOMPARE(findNamed<QLabel>(*section, "settingsDeviceLastActive")->text(),
                 QStringLiteral("Last active: 1 hour ago"));
        QVERIFY(findNamed<QLabel>(*section, "settingsCurrentDevicePill")->isVisibleTo(section));
        // An empty ID is treated like a missing one: no ID label and no copy button.
        const bool hasId = deviceId && !deviceId->isEmpty();
        auto* copy = findNamed<IconButton>(*section, "settingsCopyDeviceIdButton");
        QCOMPARE(copy->isVisibleTo(section), hasId);
        QCOMPARE(findNamed<QLabel>(*section, "settingsDeviceId")->isVisibleTo(section), hasId);
        if (!hasId)
            return;
        QCOMPARE(findNamed<QLabel>(*section, "settingsDeviceId")->text(), u"Device ID: "_s + *deviceId);
        copy->click();
        // The clipboard gets the bare ID, without the "Device ID: " prefix that the label shows.
        QCOMPARE(m_platform.clipboard().text(), *deviceId);
        QCOMPARE(SnackBarHost::forWindow(section)->currentText(), QStringLiteral("Device ID copied"));
    }

    void namesLineUpWithTheLayoutWhateverTheirScript_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<LabelIn>("labelIn");
        QTest::addColumn<bool>("switchedAfter");
        QTest::newRow("device name, right to left") << Qt::RightToLeft << LabelIn([](FakeApp& window) -> QLabel* {
            auto* section = new DeviceSection(&window);
            section->setCard({.platform = QStringLiteral("ThinkPad X1"), .deviceUuid = QStringLiteral("6f1c2b9e")});
            return findNamed<QLabel>(*section, "settingsDevicePlatform");
        }) << false;
        QTest::newRow("app name, right to left") << Qt::RightToLeft << LabelIn([](FakeApp& window) -> QLabel* {
            return findNamed<QLabel>(*new AboutSection(&window), "settingsAppName");
        }) << false;
        const LabelIn languageRow = [](FakeApp& window) -> QLabel* {
            return findNamed<QLabel>(*new LanguageSection(&window), "settingsLanguageName");
        };
        QTest::newRow("language row, right to left") << Qt::RightToLeft << languageRow << false;
        QTest::newRow("language row, switched to right to left") << Qt::RightToLeft << languageRow << true;
        QTest::newRow("picker, English right to left")
            << Qt::RightToLeft << LabelIn([](FakeApp& window) { return languageNameIn(window, "languageItem_en"); })
            << false;
        QTest::newRow("picker, Arabic left to right")
            << Qt::LeftToRight << LabelIn([](FakeApp& window) { return languageNameIn(window, "languageItem_ar"); })
            << false;
    }

    void namesLineUpWithTheLayoutWhateverTheirScript()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(LabelIn, labelIn);
        QFETCH(bool, switchedAfter);
        // For the switchedAfter row the label is built left to right and the direction changes
        // before it is shown, so the label must follow a later switch too.
        QGuiApplication::setLayoutDirection(switchedAfter ? Qt::LeftToRight : direction);
        // The application-wide direction would otherwise leak into the test functions that run
        // after this one.
        const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
        FakeApp window;
        window.resize(700, 800);
        new QVBoxLayout(&window);
        QLabel* label = labelIn(window);
        QGuiApplication::setLayoutDirection(direction);
        // The section built under the window is its first direct Card child. It is put into the
        // layout so it gets the window's width.
        window.layout()->addWidget(window.findChildren<Card*>(Qt::FindDirectChildrenOnly).value(0));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QImage image = label->grab().toImage();
        // Ink is every pixel whose colour differs from the top-left pixel, taken as the
        // background, so the rectangle bounds the drawn text.
        const QRect text = Ink::bounds(image, image.rect(), Ink::differingFrom(image.pixel(0, 0)));
        // The label must be over 40 px wider than its text, or any alignment would pass.
        QVERIFY2(image.width() - text.width() > 40, "the label is wider than its text");
        // The gap is measured from the edge where text starts: left for left to right, right
        // otherwise. For example, at width 300 with the text ending at x 296, the right-to-left
        // gap is 3.
        const int leadingGap = direction == Qt::LeftToRight ? text.left() : image.width() - 1 - text.right();
        // Three pixels of slack cover side bearing and antialiasing.
        QVERIFY2(leadingGap <= 3, qPrintable(QStringLiteral("\"%1\" starts %2 px from the leading edge of %3 px")
                                                 .arg(label->text())
                                                 .arg(leadingGap)
                                                 .arg(image.width())));
    }

    void theLanguageRowArrowPointsForward_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("builtIn");
        QTest::addColumn<Qt::LayoutDirection>("shownIn");
        QTest::newRow("left to right") << Qt::LeftToRight << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft << Qt::RightToLeft;
        QTest::newRow("switched to right to left") << Qt::LeftToRight << Qt::RightToLeft;
        QTest::newRow("switched back to left to right") << Qt::RightToLeft << Qt::LeftToRight;
    }

    void theLanguageRowArrowPointsForward()
    {
        QFETCH(Qt::LayoutDirection, builtIn);
        QFETCH(Qt::LayoutDirection, shownIn);
        // Building in one direction and showing in another checks that the arrow follows a
        // direction change after construction.
        QGuiApplication::setLayoutDirection(builtIn);
        const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
        LanguageSection section;
        section.show();
        QGuiApplication::setLayoutDirection(shownIn);
        QVERIFY(QTest::qWaitForWindowExposed(&section));

        // The arrow's head holds more ink than its tail.
        const QImage arrow = findNamed<QWidget>(section, "settingsLanguageArrow")->grab().toImage();
        // The head holds more ink, so the ink's centre lies on the side the arrow points to. A
        // centre right of half the width means it points right.
        const double head = Ink::centre(arrow, arrow.rect(), Ink::differingFrom(arrow.pixel(0, 0))).x();
        const bool pointsRight = head > arrow.width() / 2.0;
        QCOMPARE(pointsRight, shownIn == Qt::LeftToRight);
    }

    void showsTheVersionOnceKnown_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("edition");
        QTest::newRow("English") << u"en"_s << u"single machine"_s;
        QTest::newRow("Arabic") << u"ar"_s << u"جهاز واحد"_s;
    }

    // The version number and the edition's name keep their own order whatever the interface's
    // direction: each is isolated from the other.
    void showsTheVersionOnceKnown()
    {
        QFETCH(QString, locale);
        QFETCH(QString, edition);
        // CatalogueHolder supplies the locale whose texts the section shows, which sets the
        // edition's language.
        CatalogueHolder holder(locale);
        auto* about = new AboutSection(&holder);
        // The value label is empty until setVersion is called.
        QCOMPARE(findNamed<QLabel>(*about, "settingsVersionValue")->text(), QString());
        about->setVersion(QStringLiteral("1.2.0"));
        QCOMPARE(findNamed<QLabel>(*about, "settingsVersionValue")->text(),
                 u"\u20681.2.0\u2069(\u2068"_s + edition + u"\u2069)"_s);
        QVERIFY(labelTexts(*about).contains(QStringLiteral("AES-256")));
    }

    // The screen reader reads the message with the dialog, and Return closes it at once.
    void infoDialogsOpenOnTheirButtonAndCloseOnReturn_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        // The expected messages come from the English catalogue.
        const auto texts = AppLocalizations::delegate().load(locale("en"));
        QTest::newRow("privacy") << u"settingsPrivacyPolicyLink"_s << u"privacyPolicyCloseButton"_s
                                 << texts->privacyPolicyIntroContent();
        QTest::newRow("terms") << u"settingsTermsOfServiceLink"_s << u"termsOfServiceCloseButton"_s
                               << texts->tosSection13Title();
        QTest::newRow("help") << u"settingsHelpSupportLink"_s << u"helpSupportCloseButton"_s
                              << texts->helpSupportContactUs();
        QTest::newRow("help: the address in its place")
            << u"settingsHelpSupportLink"_s << u"helpSupportCloseButton"_s
            << texts->helpSupportEmailPrompt() + u'\n' + QString::fromUtf8(BuildSettings::kSupportEmail) + u'\n' +
                   texts->helpSupportDetailPrompt();
        QTest::newRow("tips") << u"settingsExportImportTipsButton"_s << u"settingsTipsOkButton"_s
                              << texts->settingsExportImportTipsLine1();
    }

    void infoDialogsOpenOnTheirButtonAndCloseOnReturn()
    {
        QFETCH(QString, link);
        QFETCH(QString, button);
        QFETCH(QString, message);
        QWidget window;
        window.resize(900, 700);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new AboutSection);
        layout->addWidget(new DataManagementSection);
        window.show();
        // The window must be active, or the close button cannot take focus when the dialog opens.
        QApplication::setActiveWindow(&window);

        findNamed<QPushButton>(window, link.toLatin1().constData())->click();
        auto* close = findNamed<QPushButton>(window, button.toLatin1().constData());
        // Opening the dialog puts focus on its close button, and that is why Return below closes
        // it.
        QCOMPARE(QApplication::focusWidget(), close);
        auto* dialog = window.findChild<DialogCard*>();
        // The message must be part of the dialog's accessible description, so a screen reader
        // reads it when the dialog opens.
        QVERIFY2(dialog->accessibleDescription().contains(message), qPrintable(dialog->accessibleDescription()));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!window.findChild<DialogCard*>());
    }

    // A text taller than its box is read to its end by keys alone: the keys that scroll a page
    // scroll the text while the focus stays on the one button.
    void theLegalTextsScrollByKeys_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("button");
        // Each legal text is checked in English and in Arabic, so scrolling is also covered in a
        // right-to-left window.
        for (const char* locale : {"en", "ar"}) {
            QTest::addRow("privacy, %s", locale)
                << QString::fromLatin1(locale) << u"settingsPrivacyPolicyLink"_s << u"privacyPolicyCloseButton"_s;
            QTest::addRow("terms, %s", locale)
                << QString::fromLatin1(locale) << u"settingsTermsOfServiceLink"_s << u"termsOfServiceCloseButton"_s;
        }
    }

    void theLegalTextsScrollByKeys()
    {
        QFETCH(QString, locale);
        QFETCH(QString, link);
        QFETCH(QString, button);
        CatalogueHolder window(locale);
        // The Arabic window is laid out right to left, as the app would be.
        window.setLayoutDirection(locale == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        window.resize(900, 700);
        auto* about = new AboutSection(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        findNamed<QPushButton>(*about, link.toLatin1().constData())->click();
        auto* close = findNamed<QPushButton>(window, button.toLatin1().constData());
        QCOMPARE(QApplication::focusWidget(), close);
        auto* scroll = window.findChild<DialogCard*>()->findChild<QScrollArea*>();
        QScrollBar* bar = scroll->verticalScrollBar();
        // QTRY waits for the layout to settle. A scroll range larger than one viewport means the
        // page keys below can move a full step without reaching either end.
        QTRY_VERIFY(bar->maximum() > scroll->viewport()->height());
        QCOMPARE(bar->value(), 0);

        // The keys go to the close button, which keeps the focus, and must still scroll the text.
        QTest::keyClick(close, Qt::Key_Down);
        const int line = bar->value();
        QVERIFY(line > 0);
        QTest::keyClick(close, Qt::Key_PageDown);
        // A page step must cover at least half the viewport beyond the single line step before it.
        QVERIFY(bar->value() >= line + scroll->viewport()->height() / 2);
        QTest::keyClick(close, Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(close, Qt::Key_PageUp);
        // From the end, Page Up must move back from the maximum.
        QVERIFY(bar->value() < bar->maximum());
        QTest::keyClick(close, Qt::Key_Up);
        // Up then Home returns to the top whatever Page Up left behind.
        QTest::keyClick(close, Qt::Key_Home);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(QApplication::focusWidget(), close);
    }

    void theLinksOpenTheirDialogs_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("closeButton");
        QTest::newRow("privacy") << u"settingsPrivacyPolicyLink"_s << u"privacyPolicyView"_s
                                 << u"privacyPolicyCloseButton"_s;
        QTest::newRow("terms") << u"settingsTermsOfServiceLink"_s << u"termsOfServiceView"_s
                               << u"termsOfServiceCloseButton"_s;
        QTest::newRow("help") << u"settingsHelpSupportLink"_s << u"helpSupportView"_s << u"helpSupportCloseButton"_s;
    }

    void theLinksOpenTheirDialogs()
    {
        QFETCH(QString, link);
        QFETCH(QString, view);
        QFETCH(QString, closeButton);
        QWidget window;
        window.resize(900, 700);
        auto* about = new AboutSection(&window);
        window.show();
        findNamed<QPushButton>(*about, link.toLatin1().constData())->click();
        QVERIFY(window.findChild<QWidget*>(view));
        findNamed<QPushButton>(window, closeButton.toLatin1().constData())->click();
        QTRY_VERIFY(!window.findChild<QWidget*>(view));
    }

    void theLegalTextsShowEveryParagraphAsPlainText()
    {
        for (const AppLocale& each : AppLocalizations::supportedLocales()) {
            // Every supported locale is checked, so a translation with a missing or extra
            // paragraph fails.
            const auto texts = AppLocalizations::delegate().load(each);
            const QStringList privacy = labelTexts(PrivacyPolicyWidget(*texts));
            const QStringList terms = labelTexts(TermsOfServiceWidget(*texts));
            // The counts read as three further labels plus two per section: ten sections for the
            // privacy policy and thirteen for the terms.
            QCOMPARE(privacy.size(), 3 + 2 * 10);
            QCOMPARE(terms.size(), 3 + 2 * 13);
            // Both texts open with the same first label.
            QCOMPARE(privacy.constFirst(), terms.constFirst());
            QVERIFY(privacy.contains(texts->privacyPolicySection9Content()));
            QVERIFY(terms.contains(texts->tosSection13Content()));
            // The second label is the fixed app name, the same in every locale.
            QCOMPARE(privacy.at(1), QStringLiteral("Orvella Local"));
        }
        const PrivacyPolicyWidget english(*AppLocalizations::delegate().load(locale("en")));
        for (const QLabel* label : english.findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void theHelpBoxOpensTheContactPageOrLogsWhy_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("opened") << true;
        QTest::newRow("refused") << false;
    }

    void theHelpBoxOpensTheContactPageOrLogsWhy()
    {
        QFETCH(bool, accepted);
        // The launcher is shared through the fixture, so earlier opens are cleared and its answer
        // is set for this row.
        m_platform.urlLauncher().opened.clear();
        m_platform.urlLauncher().accept = accepted;
        LogCapture log;
        const HelpSupportWidget help(*AppLocalizations::delegate().load(locale("en")));
        findNamed<QPushButton>(help, "helpSupportEmailBox")->click();
        // The contact URL is requested whether the launcher accepts it or not.
        QCOMPARE(m_platform.urlLauncher().opened, QList<QUrl>{QUrl(QString::fromUtf8(BuildSettings::kContactUrl))});
        // A refused open leaves exactly one line with this prefix in the log, and an accepted one
        // leaves none.
        QCOMPARE(log.lines().filter(QStringLiteral("Failed to open contact page: ")).size(), accepted ? 0 : 1);
    }
};

} // namespace test_settings_sections

QUILLBOX_TEST_MAIN(test_settings_sections::TestSettingsSections)
#include "test_settings_sections.moc"
