/*
 * Tests the locale handling of the app widget, from parsing and resolving locale texts to
 * switching language while screens are open. The anonymous helpers turn "-" and underscore texts
 * into optional locales and back, and fetch the expected wording straight from a catalogue, so the
 * checks do not depend on translations. init resets LANGUAGE before every test function because
 * several tests change it. Most tests first create a PlatformFixture so that saved choices go to
 * its key-value store. The tests then read that store's contents, write count and failure
 * switches.
 */
#include "app/main_navigation.h"
#include "app/my_app.h"
#include "app_localizations.h"
#include "app_localizations_lookup.h"
#include "core/l10n/saved_app_locale.h"
#include "core/l10n/system_locale.h"
#include "core/settings/settings_storage.h"
#include "lock_fixture.h"
#include "platform_fixture.h"
#include "test_program.h"
#include "ui/controls/text_label.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/sidebar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>

namespace test_my_app {

using namespace Qt::Literals::StringLiterals;

namespace {

// "zh_Hant_TW", "en", "-" for none.
std::optional<AppLocale> locale(const QString& text)
{
    // "-" means no locale; any other text is split on underscores, and QStringList::value returns
    // an empty string for missing parts, so "en" gives language en with empty script and country.
    if (text == QLatin1String("-"))
        return std::nullopt;
    const QStringList parts = text.split(u'_');
    return AppLocale(parts.value(0), parts.value(1), parts.value(2));
}

// Inverse of locale(): an empty optional prints as "-", so a failing QCOMPARE shows readable text
// on both sides.
QString text(const std::optional<AppLocale>& locale)
{
    return locale ? locale->toString() : QStringLiteral("-");
}

// Calls the given member on the catalogue for localeName to get the expected text; the result of
// fromString is dereferenced unchecked, so localeName must be a parsable name.
QString catalogueText(const QString& localeName, QString (AppLocalizations::*message)() const)
{
    return (*lookupAppLocalizations(*AppLocale::fromString(localeName)).*message)();
}

} // namespace

class TestMyApp : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so a LANGUAGE value set by one test never leaks into the
    // next.
    void init() { qputenv("LANGUAGE", "en_US"); }

    // A part after the language counts as a script in zh_Hant but as a country in pt_BR; sv_FI
    // passing shows parsing does not consult the supported list, while empty text, four parts or a
    // missing language give no locale.
    void parsesTheSavedText_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("country");
        QTest::addColumn<bool>("usable");
        QTest::newRow("language") << "en"
                                  << "en"
                                  << ""
                                  << "" << true;
        QTest::newRow("zh_Hant is a script") << "zh_Hant"
                                             << "zh"
                                             << "Hant"
                                             << "" << true;
        QTest::newRow("other two parts are a country") << "pt_BR"
                                                       << "pt"
                                                       << ""
                                                       << "BR" << true;
        QTest::newRow("three parts") << "zh_Hant_HK"
                                     << "zh"
                                     << "Hant"
                                     << "HK" << true;
        QTest::newRow("not checked against the supported list") << "sv_FI"
                                                                << "sv"
                                                                << ""
                                                                << "FI" << true;
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "" << false;
        QTest::newRow("four parts") << "a_b_c_d"
                                    << ""
                                    << ""
                                    << "" << false;
        QTest::newRow("no language") << "_BR"
                                     << ""
                                     << ""
                                     << "" << false;
    }

    void parsesTheSavedText()
    {
        QFETCH(QString, saved);
        QFETCH(QString, language);
        QFETCH(QString, script);
        QFETCH(QString, country);
        QFETCH(bool, usable);
        const std::optional<AppLocale> parsed = parseAppLocaleString(saved);
        // An unusable text must give an empty optional rather than a locale with empty parts; the
        // parts are compared only for usable rows.
        QCOMPARE(parsed.has_value(), usable);
        if (usable)
            QCOMPARE(*parsed, AppLocale(language, script, country));
    }

    // The rows show resolution to an exact match when one exists (zh_Hant_HK), otherwise to a
    // language-only entry (zh_Hant_MO and zh_TW both give zh), otherwise to the first supported
    // locale, ar.
    void resolvesToASupportedLocale_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("language match ignores the country") << "en_US"
                                                            << "en";
        QTest::newRow("unsupported language falls back to the first, Arabic") << "sv"
                                                                              << "ar";
        QTest::newRow("nothing wanted") << "-"
                                        << "ar";
        QTest::newRow("full match") << "zh_Hant_TW"
                                    << "zh_Hant_TW";
        QTest::newRow("Hong Kong") << "zh_Hant_HK"
                                   << "zh_Hant_HK";
        QTest::newRow("Macau has no catalogue of its own") << "zh_Hant_MO"
                                                           << "zh";
        QTest::newRow("Taiwan without a script") << "zh_TW"
                                                 << "zh";
        QTest::newRow("saved zh_Hant") << "zh_Hant"
                                       << "zh";
        QTest::newRow("deprecated Hebrew code, no Hebrew catalogue") << "iw_IL"
                                                                     << "ar";
    }

    void resolvesToASupportedLocale()
    {
        QFETCH(QString, wanted);
        QFETCH(QString, resolved);
        // The "-" row passes an empty optional, checking that having no wish also lands on the
        // first supported locale.
        QCOMPARE(MyApp::resolveLocale(locale(wanted), MyApp::supportedLocales()).toString(), resolved);
    }

    // With a hand-built list, codes are compared in canonical form: iw finds he, and my with
    // country BU resolves to my_MM instead of plain my.
    void comparesCanonicalCodes()
    {
        const QList<AppLocale> supported = {AppLocale(QStringLiteral("ar")), AppLocale(QStringLiteral("he")),
                                            AppLocale(QStringLiteral("my"), {}, QStringLiteral("MM")),
                                            AppLocale(QStringLiteral("my"))};
        QCOMPARE(MyApp::resolveLocale(AppLocale(QStringLiteral("iw")), supported).toString(), QStringLiteral("he"));
        QCOMPARE(MyApp::resolveLocale(AppLocale(QStringLiteral("my"), {}, QStringLiteral("BU")), supported).toString(),
                 QStringLiteral("my_MM"));
    }

    // Rows show the order of precedence: the first entry of a non-empty LANGUAGE, then LC_ALL,
    // then LC_MESSAGES, then LANG. Codeset and modifier are dropped, C, POSIX or nothing set give
    // en, and a value not shaped like a locale gives none.
    void readsTheSystemLanguageFromTheEnvironment_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing set is the C locale") << QStringList() << "en";
        QTest::newRow("C") << QStringList({u"LANG=C"_s}) << "en";
        QTest::newRow("C.UTF-8") << QStringList({u"LC_ALL=C.UTF-8"_s}) << "en";
        QTest::newRow("POSIX") << QStringList({u"LANG=POSIX"_s}) << "en";
        QTest::newRow("codeset dropped") << QStringList({u"LANG=pt_BR.UTF-8"_s}) << "pt_BR";
        QTest::newRow("modifier dropped") << QStringList({u"LANG=sr_RS.UTF-8@latin"_s}) << "sr_RS";
        QTest::newRow("first entry of LANGUAGE")
            << QStringList({u"LANGUAGE=de_AT:fr"_s, u"LANG=it_IT.UTF-8"_s}) << "de_AT";
        QTest::newRow("empty LANGUAGE") << QStringList({u"LANGUAGE="_s, u"LANG=ja_JP.UTF-8"_s}) << "ja_JP";
        QTest::newRow("LC_ALL before LC_MESSAGES")
            << QStringList({u"LC_ALL=ko_KR.UTF-8"_s, u"LC_MESSAGES=nl_NL"_s, u"LANG=es_ES"_s}) << "ko_KR";
        QTest::newRow("LC_MESSAGES before LANG") << QStringList({u"LC_MESSAGES=nl_NL"_s, u"LANG=es_ES"_s}) << "nl_NL";
        QTest::newRow("not a locale name") << QStringList({u"LANG=x"_s}) << "-";
    }

    void readsTheSystemLanguageFromTheEnvironment()
    {
        QFETCH(QStringList, variables);
        QFETCH(QString, expected);
        // Starts from an empty environment, so only the row's variables are read, not the test
        // process's own, including the LANGUAGE set by init.
        QProcessEnvironment environment;
        for (const QString& variable : variables)
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        QCOMPARE(text(SystemLocale::preferred(environment)), expected);
    }

    void loadsTheSavedLocale()
    {
        PlatformFixture platform;
        // Nothing stored gives no locale, and a stored text that fails to parse (four parts) also
        // gives none instead of a partial locale.
        QCOMPARE(loadSavedAppLocale(), std::nullopt);
        platform.keyValueStore().setString(QStringLiteral("app_locale"), QStringLiteral("zh_Hant_HK"));
        QCOMPARE(text(loadSavedAppLocale()), QStringLiteral("zh_Hant_HK"));
        platform.keyValueStore().setString(QStringLiteral("app_locale"), QStringLiteral("a_b_c_d"));
        QCOMPARE(loadSavedAppLocale(), std::nullopt);
    }

    void followsTheSystemWithoutASavedLocale()
    {
        PlatformFixture platform;
        qputenv("LANGUAGE", "zh_TW");
        // No saved choice: the LANGUAGE value zh_TW resolves to zh, and chosenLocale stays empty
        // to record that the user picked nothing.
        MyApp app(std::nullopt);
        QCOMPARE(app.chosenLocale(), std::nullopt);
        QCOMPARE(app.currentLocale().toString(), QStringLiteral("zh"));
        QCOMPARE(app.localizations().navVault(), catalogueText(QStringLiteral("zh"), &AppLocalizations::navVault));
    }

    void startsInTheSavedLocale()
    {
        PlatformFixture platform;
        // A saved locale that has its own catalogue is used whole, script and country included.
        MyApp app(AppLocale(QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("HK")));
        QCOMPARE(app.currentLocale().toString(), QStringLiteral("zh_Hant_HK"));
        QCOMPARE(app.localizations().appTagline(),
                 catalogueText(QStringLiteral("zh_Hant_HK"), &AppLocalizations::appTagline));
    }

    // After a switch, the existing navigation keeps its selected tab and already built labels
    // change their text in place. The choice is also stored, becomes Qt's default locale and sets
    // the layout direction and Qt's own translations.
    void switchesEveryScreenInPlaceAndStoresTheChoice()
    {
        PlatformFixture platform;
        // With auto-lock off and no lock by hand, the tab frame shows at once.
        const SettingsVO defaults = SettingsVO::defaults();
        SettingsStorage::save(defaults.copyWith({.security = defaults.security().copyWith({.autoLock = false})}));
        QMainWindow window;
        window.resize(1200, 800);
        // Created on the heap because setCentralWidget hands ownership to the window.
        auto* app = new MyApp(std::nullopt);
        window.setCentralWidget(app);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Orvella Local"));
        auto* navigation = app->findChild<MainNavigation*>();
        // Select a tab other than the first before switching, so the check after the switch shows
        // that the selection survives.
        navigation->onItemTapped(5);
        QWidget* vaultPage = navigation->tab(0);
        // The label pointer is kept across the switch; comparing its text afterwards proves the
        // same widget was updated rather than replaced.
        auto* vaultTitle = vaultPage->findChild<TextLabel*>(QStringLiteral("tabPageTitle"));
        QCOMPARE(vaultTitle->text(), QStringLiteral("Your Vault"));
        int localeChanges = 0;
        // Counts emissions; one setLocale call must emit localeChanged exactly once.
        connect(app, &MyApp::localeChanged, this, [&localeChanges] { ++localeChanges; });

        app->setLocale(AppLocale(QStringLiteral("de")));

        QCOMPARE(localeChanges, 1);
        // The same pointer proves the navigation was not rebuilt.
        QCOMPARE(app->findChild<MainNavigation*>(), navigation);
        QCOMPARE(navigation->selectedIndex(), 5);
        QCOMPARE(vaultTitle->text(), catalogueText(QStringLiteral("de"), &AppLocalizations::vaultTitle));
        auto* settingsItem =
            navigation->currentTab()->findChild<QAbstractButton*>(QStringLiteral("sidebarItemSettings"));
        QCOMPARE(settingsItem->text(), catalogueText(QStringLiteral("de"), &AppLocalizations::navSettings));
        QCOMPARE(platform.keyValueStore().string(QStringLiteral("app_locale")), QStringLiteral("de"));
        QCOMPARE(QLocale().language(), QLocale::German);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        // Qt's own dialog strings must follow too, so the translation for the platform theme's
        // Cancel is checked.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));

        // Arabic flips the application to right-to-left; the next switch to zh_Hant_TW must flip
        // it back and store all three parts.
        app->setLocale(AppLocale(QStringLiteral("ar")));

        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(vaultTitle->text(), catalogueText(QStringLiteral("ar"), &AppLocalizations::vaultTitle));
        QCOMPARE(platform.keyValueStore().string(QStringLiteral("app_locale")), QStringLiteral("ar"));

        app->setLocale(AppLocale(QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("TW")));

        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(platform.keyValueStore().string(QStringLiteral("app_locale")), QStringLiteral("zh_Hant_TW"));
        QCOMPARE(vaultTitle->text(), catalogueText(QStringLiteral("zh_Hant_TW"), &AppLocalizations::vaultTitle));
    }

    void aFailedWriteDoesNotStopTheSwitch()
    {
        PlatformFixture platform;
        MyApp app(std::nullopt);
        // Every later store write fails; the switch must still happen and log the warning below,
        // which ignoreMessage requires to appear.
        platform.keyValueStore().setFailingWrites(true);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^MyApp.setLocale could not store")));

        app.setLocale(AppLocale(QStringLiteral("fr")));

        QCOMPARE(app.currentLocale().toString(), QStringLiteral("fr"));
        QCOMPARE(app.localizations().navVault(), catalogueText(QStringLiteral("fr"), &AppLocalizations::navVault));
    }

    // A value stored after construction but before the first show is taken up. The switch is not
    // immediate, hence QTRY_COMPARE, and afterwards the store's write count must be exactly one.
    void takesUpALocaleStoredAfterStartUpWhenFirstShown()
    {
        PlatformFixture platform;
        MyApp app(std::nullopt);
        platform.keyValueStore().setString(QStringLiteral("app_locale"), QStringLiteral("ja"));
        app.show();
        QTRY_COMPARE(app.currentLocale().toString(), QStringLiteral("ja"));
        QCOMPARE(text(app.chosenLocale()), QStringLiteral("ja"));
        QCOMPARE(platform.keyValueStore().writeCount(), 1);
    }

    // A locale given to the constructor wins over one stored later. qWait(10) gives any deferred
    // pick-up a chance to run before the check.
    void keepsTheLocaleItWasGiven()
    {
        PlatformFixture platform;
        MyApp app(AppLocale(QStringLiteral("ko")));
        platform.keyValueStore().setString(QStringLiteral("app_locale"), QStringLiteral("ja"));
        app.show();
        QTest::qWait(10);
        QCOMPARE(app.currentLocale().toString(), QStringLiteral("ko"));
    }

    // The same check runs at a wide and a narrow window width.
    void afterAnUnlockTypingSearchesTheVault_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1200;
        QTest::newRow("narrow") << 700;
    }

    void afterAnUnlockTypingSearchesTheVault()
    {
        QFETCH(int, width);
        // With a stored passcode the app starts locked, so typing the passcode into the focused
        // widget unlocks it.
        LockFixture lock;
        lock.storePasscode();
        MyApp app(std::nullopt);
        app.resize(width, 800);
        app.show();
        // The window must be active before a focus widget exists; QTRY_VERIFY waits for one.
        QApplication::setActiveWindow(&app);
        QTRY_VERIFY(QApplication::focusWidget());

        QTest::keyClicks(QApplication::focusWidget(), LockFixture::kPasscode);
        QTRY_VERIFY(app.findChild<MainNavigation*>());
        // Lets pending focus changes after the unlock land before the focused widget is read.
        QCoreApplication::processEvents();

        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), u"vaultSearchField"_s);
    }

    // MyApp::of finds the app from its own descendant and also from an unrelated widget, so the
    // lookup does not depend on parentage. The localizations holder resolves to the same app,
    // whose navigator starts with one page.
    void isFoundFromAnyWidget()
    {
        PlatformFixture platform;
        MyApp app(std::nullopt);
        QCOMPARE(MyApp::of(app.findChild<Sidebar*>()), &app);
        QWidget detached;
        QCOMPARE(MyApp::of(&detached), &app);
        QCOMPARE(&LocalizationsHolder::of(&detached), &app.localizations());
        QCOMPARE(app.navigator()->depth(), 1);
    }
};

} // namespace test_my_app

// The moc include is needed because the Q_OBJECT class is defined in this source file.
QUILLBOX_TEST_MAIN(test_my_app::TestMyApp)
#include "test_my_app.moc"
