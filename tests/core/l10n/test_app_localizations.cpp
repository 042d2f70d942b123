/*
 * Checks the generated message catalogues through their public interface. It covers how a parsed
 * locale is matched to a catalogue class, how an unsupported language is rejected with a named
 * error, what the delegate reports, and how parameters and fixed texts come out. Locale text
 * passes through AppLocale::fromString and then to lookupAppLocalizations or the delegate. The
 * dynamic type of the returned catalogue is named through typeid, so a row can state the expected
 * class as a short string. Many rows store a pointer-to-member getter or a callable, so one test
 * body can run the same check against the English catalogue or against every supported locale in
 * turn.
 */
#include "app_locale.h"
#include "app_localizations.h"
#include "app_localizations_ar.h"
#include "app_localizations_de.h"
#include "app_localizations_delegate.h"
#include "app_localizations_en.h"
#include "app_localizations_es.h"
#include "app_localizations_fr.h"
#include "app_localizations_it.h"
#include "app_localizations_ja.h"
#include "app_localizations_ko.h"
#include "app_localizations_lookup.h"
#include "app_localizations_nl.h"
#include "app_localizations_pt.h"
#include "app_localizations_zh.h"
#include "app_localizations_zh_hant_hk.h"
#include "app_localizations_zh_hant_tw.h"
#include "build_settings.h"
#include "test_program.h"

#include <QLocale>
#include <QTest>
#include <functional>
#include <typeinfo>
#include <vector>

namespace test_app_localizations {

using namespace Qt::StringLiterals;

using Getter = QString (AppLocalizations::*)() const;
using Formed = std::function<QString(const AppLocalizations&)>;
} // namespace test_app_localizations

// Lets QTest data columns hold a pointer to a no-argument catalogue getter.
Q_DECLARE_METATYPE(test_app_localizations::Getter)

namespace test_app_localizations {

namespace {

// Parses locale text for tests that need a known-good locale; unparsable text ends the whole run
// through qFatal instead of failing one test.
AppLocale locale(const char* text)
{
    const std::optional<AppLocale> parsed = AppLocale::fromString(QString::fromUtf8(text));
    if (!parsed) {
        qFatal("test locale %s does not parse", text);
    }
    return *parsed;
}

// Names the dynamic type by exact typeid equality, so a derived catalogue such as the Hong Kong
// one is reported under its own name and not its base class's. A type missing from the table
// yields "unknown".
QString className(const AppLocalizations& catalogue)
{
    struct Known
    {
        const std::type_info& type;
        const char* name;
    };
    const Known known[] = {
        {typeid(AppLocalizationsAr), "Ar"},
        {typeid(AppLocalizationsDe), "De"},
        {typeid(AppLocalizationsEn), "En"},
        {typeid(AppLocalizationsEs), "Es"},
        {typeid(AppLocalizationsFr), "Fr"},
        {typeid(AppLocalizationsIt), "It"},
        {typeid(AppLocalizationsJa), "Ja"},
        {typeid(AppLocalizationsKo), "Ko"},
        {typeid(AppLocalizationsNl), "Nl"},
        {typeid(AppLocalizationsPt), "Pt"},
        {typeid(AppLocalizationsZh), "Zh"},
        {typeid(AppLocalizationsZhHantHk), "ZhHantHk"},
        {typeid(AppLocalizationsZhHantTw), "ZhHantTw"},
    };
    for (const Known& entry : known) {
        if (typeid(catalogue) == entry.type) {
            return QString::fromLatin1(entry.name);
        }
    }
    return QStringLiteral("unknown");
}

// One catalogue per supported locale, named by the locale.
std::vector<std::pair<QString, std::unique_ptr<AppLocalizations>>> everyCatalogue()
{
    // Pairs the text form of each supported locale with a freshly looked-up catalogue, in the
    // order supportedLocales gives; the caller owns every catalogue.
    std::vector<std::pair<QString, std::unique_ptr<AppLocalizations>>> catalogues;
    for (const AppLocale& supported : AppLocalizations::supportedLocales()) {
        catalogues.emplace_back(supported.toString(), lookupAppLocalizations(supported));
    }
    return catalogues;
}

// The fixed sentence that every unsupported-locale error message ends with, after the quoted
// locale name.
const QString kUnsupportedSentence =
    QStringLiteral(" This is likely a fault in the generation of the message catalogue; please report it with a "
                   "reproducible sample and the configuration the catalogue generator was run with.");

} // namespace

class TestAppLocalizations : public QObject
{
    Q_OBJECT

private slots:
    void lookupChoosesTheCatalogue_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("catalogue");
        // Only language, Traditional script and a Hong Kong or Taiwan region together select the
        // dedicated classes. Every other Chinese combination falls back to the plain Chinese
        // class, including Traditional script in Macau.
        QTest::newRow("Hong Kong in full") << u"zh_Hant_HK"_s << u"ZhHantHk"_s;
        QTest::newRow("Hong Kong as a language tag") << u"zh-Hant-HK"_s << u"ZhHantHk"_s;
        QTest::newRow("Taiwan in full") << u"zh_Hant_TW"_s << u"ZhHantTw"_s;
        QTest::newRow("Hong Kong without script") << u"zh_HK"_s << u"Zh"_s;
        QTest::newRow("Taiwan without script") << u"zh_TW"_s << u"Zh"_s;
        QTest::newRow("Traditional script alone") << u"zh_Hant"_s << u"Zh"_s;
        QTest::newRow("Simplified script") << u"zh_Hans"_s << u"Zh"_s;
        QTest::newRow("Traditional script in Macau") << u"zh_Hant_MO"_s << u"Zh"_s;
        QTest::newRow("plain Chinese") << u"zh"_s << u"Zh"_s;
        // Regional variants of other languages fall back to the catalogue of their language.
        QTest::newRow("British English") << u"en_GB"_s << u"En"_s;
        QTest::newRow("Brazilian Portuguese") << u"pt_BR"_s << u"Pt"_s;
        QTest::newRow("Swiss German") << u"de_CH"_s << u"De"_s;
        QTest::newRow("Arabic") << u"ar"_s << u"Ar"_s;
        QTest::newRow("Japanese in Japan") << u"ja_JP"_s << u"Ja"_s;
    }

    void lookupChoosesTheCatalogue()
    {
        QFETCH(QString, locale);
        QFETCH(QString, catalogue);
        // The rows hold only parsable text, and the result of fromString is used directly.
        const std::unique_ptr<AppLocalizations> found = lookupAppLocalizations(*AppLocale::fromString(locale));
        QCOMPARE(className(*found), catalogue);
    }

    void lookupRejectsUnsupportedLanguages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("named");
        QTest::newRow("Swedish") << u"sv"_s << u"sv"_s;
        QTest::newRow("Hebrew") << u"he"_s << u"he"_s;
        // The deprecated code is replaced during parsing, so the error names the current code and
        // keeps the region.
        QTest::newRow("Hebrew under its old code") << u"iw"_s << u"he"_s;
        QTest::newRow("Hebrew in Israel, old code") << u"iw_IL"_s << u"he_IL"_s;
    }

    void lookupRejectsUnsupportedLanguages()
    {
        QFETCH(QString, locale);
        QFETCH(QString, named);
        // Reaching QFAIL means no exception was thrown. Only UnsupportedLocaleError is caught, and
        // both its stored name and its full message are compared.
        try {
            lookupAppLocalizations(*AppLocale::fromString(locale));
            QFAIL("the lookup returned a catalogue");
        } catch (const UnsupportedLocaleError& error) {
            QCOMPARE(error.localeName(), named);
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\".").arg(named) +
                         kUnsupportedSentence);
        }
    }

    void delegateSupportsByLanguageAlone_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("supported");
        QTest::newRow("Hong Kong") << u"zh_Hant_HK"_s << true;
        QTest::newRow("Brazilian Portuguese") << u"pt_BR"_s << true;
        // Support is judged by language alone: Macau Chinese counts as supported even though
        // lookup gives it the plain Chinese class.
        QTest::newRow("Chinese in Macau") << u"zh_Hant_MO"_s << true;
        QTest::newRow("US English") << u"en_US"_s << true;
        QTest::newRow("Swedish") << u"sv"_s << false;
        QTest::newRow("Hebrew") << u"he"_s << false;
        QTest::newRow("Hebrew under its old code") << u"iw"_s << false;
    }

    void delegateSupportsByLanguageAlone()
    {
        QFETCH(QString, locale);
        QFETCH(bool, supported);
        QCOMPARE(AppLocalizations::delegate().isSupported(*AppLocale::fromString(locale)), supported);
    }

    void delegateLoadsAtOnceAndNeverReloads()
    {
        const AppLocalizationsDelegate& delegate = AppLocalizations::delegate();
        // The delegate is one shared object, so two calls return the same address.
        QCOMPARE(&delegate, &AppLocalizations::delegate());
        // An Austrian German locale loads the German class, so loading follows the same fallback
        // as lookup.
        const std::unique_ptr<AppLocalizations> loaded = delegate.load(locale("de_AT"));
        QCOMPARE(className(*loaded), QStringLiteral("De"));
        // Passing the delegate itself as the old delegate must not ask for a reload.
        QVERIFY(!delegate.shouldReload(delegate));
    }

    void supportedLocalesKeepTheirOrder()
    {
        QStringList names;
        for (const AppLocale& supported : AppLocalizations::supportedLocales()) {
            names << supported.toString();
        }
        // The order is fixed: the languages alphabetically, with the two Traditional Chinese
        // variants following plain Chinese.
        QCOMPARE(names, QStringList({u"ar"_s, u"de"_s, u"en"_s, u"es"_s, u"fr"_s, u"it"_s, u"ja"_s, u"ko"_s, u"nl"_s,
                                     u"pt"_s, u"zh"_s, u"zh_Hant_HK"_s, u"zh_Hant_TW"_s}));
        // Every listed locale must also pass the delegate's support check, so the list and the
        // check cannot drift apart.
        for (const AppLocale& supported : AppLocalizations::supportedLocales()) {
            QVERIFY2(AppLocalizations::delegate().isSupported(supported), qPrintable(supported.toString()));
        }
    }

    void localeTextIsParsedWithoutGuessing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("country");
        // Parsing normalises case (language lower, script title, region upper) and accepts hyphens
        // as well as underscores. It replaces deprecated language and region codes and never fills
        // in a script or region that the text leaves out.
        QTest::newRow("language, script, country") << u"zh_Hant_HK"_s << true << u"zh"_s << u"Hant"_s << u"HK"_s;
        QTest::newRow("country without script stays so") << u"zh_TW"_s << true << u"zh"_s << u""_s << u"TW"_s;
        QTest::newRow("script without country") << u"zh_Hant"_s << true << u"zh"_s << u"Hant"_s << u""_s;
        QTest::newRow("hyphens and any case") << u"ZH-hant-tw"_s << true << u"zh"_s << u"Hant"_s << u"TW"_s;
        QTest::newRow("language tag") << u"en-US"_s << true << u"en"_s << u""_s << u"US"_s;
        QTest::newRow("numeric region") << u"es_419"_s << true << u"es"_s << u""_s << u"419"_s;
        QTest::newRow("deprecated language") << u"iw_IL"_s << true << u"he"_s << u""_s << u"IL"_s;
        QTest::newRow("deprecated Moldavian") << u"mo"_s << true << u"ro"_s << u""_s << u""_s;
        QTest::newRow("deprecated region") << u"my_BU"_s << true << u"my"_s << u""_s << u"MM"_s;
        // Empty text, four parts, an empty part, a one-letter language and the three-part
        // en_US_POSIX are all rejected.
        QTest::newRow("empty") << u""_s << false << u""_s << u""_s << u""_s;
        QTest::newRow("four parts") << u"a_b_c_d"_s << false << u""_s << u""_s << u""_s;
        QTest::newRow("variant") << u"en_US_POSIX"_s << false << u""_s << u""_s << u""_s;
        QTest::newRow("empty part") << u"en__US"_s << false << u""_s << u""_s << u""_s;
        QTest::newRow("one letter") << u"e"_s << false << u""_s << u""_s << u""_s;
    }

    void localeTextIsParsedWithoutGuessing()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<AppLocale> parsed = AppLocale::fromString(text);
        QCOMPARE(parsed.has_value(), valid);
        // The codes are fetched only for valid rows; the parsed value must also compare equal to
        // one built from those three codes.
        if (valid) {
            QFETCH(QString, language);
            QFETCH(QString, script);
            QFETCH(QString, country);
            QCOMPARE(parsed->languageCode(), language);
            QCOMPARE(parsed->scriptCode(), script);
            QCOMPARE(parsed->countryCode(), country);
            QCOMPARE(*parsed, AppLocale(language, script, country));
        }
    }

    void parametersAreJoinedInOnePass_data()
    {
        QTest::addColumn<Formed>("formed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no grouping of thousands")
            << Formed([](const AppLocalizations& l) { return l.totpRemainingSeconds(1000); }) << u"1000s remaining"_s;
        QTest::newRow("negative number") << Formed([](const AppLocalizations& l) { return l.totpRemainingSeconds(-5); })
                                         << u"-5s remaining"_s;
        // 2^53 + 1 is the smallest positive integer a double cannot hold exactly, so the digits
        // come out right only if the value stays a 64-bit integer throughout.
        QTest::newRow("beyond 32 bits") << Formed([](const AppLocalizations& l) {
            return l.syncSuccessStats(1, 2, 9007199254740993LL);
        }) << QString::fromUtf8("Categories: 1 • Entries: 2 • Data: 9007199254740993 KB");
        // Arguments are substituted in a single pass, so an argument that looks like a later
        // placeholder stays literal text. With "{2}" and 7, the quotes hold {2} and the count
        // reads 7.
        QTest::newRow("argument holding a later placeholder") << Formed([](const AppLocalizations& l) {
            return l.vaultDeleteCategoryMessage(QStringLiteral("{2}"), 7);
        }) << u"Are you sure you want to delete category \"{2}\"? This will also delete all 7 entries in this category."_s;
        // Arguments holding each other's placeholder come out unchanged, which shows that
        // substituted text is never scanned again.
        QTest::newRow("arguments holding each other's placeholder") << Formed([](const AppLocalizations& l) {
            return l.totpLinkedTo(QStringLiteral("{2}"), QStringLiteral("{1}"));
        }) << u"Linked to {2} / {1}"_s;
        // Neither %1 markers nor ${...} markers inside an argument are expanded.
        QTest::newRow("argument holding format markers") << Formed([](const AppLocalizations& l) {
            return l.genericError(QStringLiteral("%1 {1} ${SUPPORT_EMAIL}"));
        }) << u"Error: %1 {1} ${SUPPORT_EMAIL}"_s;
        // The caller supplies the plural suffix and English appends it to the noun as given; as
        // the unused-suffix row shows, some messages ignore it.
        QTest::newRow("suffix placed as given") << Formed([](const AppLocalizations& l) {
            return l.securityRecommendationsUpdateWeak(3, QStringLiteral("s"));
        }) << u"Update 3 weak passwords"_s;
        QTest::newRow("empty suffix") << Formed([](const AppLocalizations& l) {
            return l.settingsDaysAgo(1, QString());
        }) << u"1 day ago"_s;
        QTest::newRow("unused suffix") << Formed([](const AppLocalizations& l) {
            return l.securityIssuePasswordsAffected(1, QStringLiteral("s"));
        }) << u"1 passwords affected"_s;
        QTest::newRow("empty title between quotes")
            << Formed([](const AppLocalizations& l) { return l.vaultDeleteEntryMessage(QString()); })
            << u"Are you sure you want to delete \"\"?"_s;
        QTest::newRow("hotkey placed as given")
            << Formed([](const AppLocalizations& l) { return l.hideToBackgroundTipMessage(QStringLiteral("Ctrl+P")); })
            << u"You can press Ctrl+P to quickly search passwords when you want to enter a password in your browser or "
               "other apps."_s;
    }

    void parametersAreJoinedInOnePass()
    {
        QFETCH(Formed, formed);
        QFETCH(QString, expected);
        // A German default locale would group thousands and could change digits if anything formatted by locale.
        const QLocale previous;
        // The default locale is switched only around the formatting call and restored before
        // QCOMPARE, so a failing row still leaves the previous default in place for later rows.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = formed(AppLocalizationsEn());
        QLocale::setDefault(previous);
        QCOMPARE(text, expected);
    }

    void englishTextsKeepTheirCharacters_data()
    {
        QTest::addColumn<Getter>("getter");
        QTest::addColumn<QString>("expected");
        // Expected texts are decoded from UTF-8 so that ellipsis, typographic apostrophe, dash and
        // bullet characters are compared code point by code point.
        QTest::newRow("ellipsis") << &AppLocalizations::quickSearchHint
                                  << QString::fromUtf8("Search passwords… (spaces = AND; quote phrases with spaces)");
        QTest::newRow("typographic apostrophe and dash")
            << &AppLocalizations::settingsExportImportTipsLine3
            << QString::fromUtf8("2. Never import another person’s backup without their authentication and "
                                 "permission—using someone else’s file without authorization is strictly at your "
                                 "own risk.");
        QTest::newRow("bullets") << &AppLocalizations::passwordHint << QString::fromUtf8("••••••••");
        QTest::newRow("line breaks") << &AppLocalizations::profilePageHelpDescription
                                     << QString::fromUtf8("• Edit your profile information\n• View usage statistics\n"
                                                          "• Manage connected devices\n• Update account settings");
        QTest::newRow("question mark after quote")
            << &AppLocalizations::didNotReceiveCode << u"Didn't receive the code?"_s;
        QTest::newRow("close") << &AppLocalizations::commonClose << u"Close"_s;
        QTest::newRow("delete") << &AppLocalizations::commonDelete << u"Delete"_s;
        QTest::newRow("date line") << &AppLocalizations::privacyPolicyLastUpdated << u"Last updated: March 2026"_s;
    }

    void englishTextsKeepTheirCharacters()
    {
        QFETCH(Getter, getter);
        QFETCH(QString, expected);
        // Calls the getter on a temporary English catalogue through the stored member pointer.
        QCOMPARE((AppLocalizationsEn().*getter)(), expected);
    }

    void furtherMessagesRepeatTheirOriginalEverywhere_data()
    {
        QTest::addColumn<Getter>("further");
        QTest::addColumn<Getter>("original");
        using L = AppLocalizations;
        // Each row pairs a message with the one whose text it must equal in every catalogue.
        QTest::newRow("commonCancel") << &L::commonCancel << &L::lockBiometricCancelButton;
        QTest::newRow("navSecurity") << &L::navSecurity << &L::settingsSecurityTitle;
        QTest::newRow("navSettings") << &L::navSettings << &L::settingsTitle;
        QTest::newRow("navProfile") << &L::navProfile << &L::profileTitle;
        QTest::newRow("securityTotalPasswords") << &L::securityTotalPasswords << &L::profileTotalPasswords;
        QTest::newRow("totpCodeLabel") << &L::totpCodeLabel << &L::verificationCodeLabel;
        QTest::newRow("vaultAddCategoryTitle") << &L::vaultAddCategoryTitle << &L::vaultAddCategoryCta;
        QTest::newRow("vaultCopyTotpCode") << &L::vaultCopyTotpCode << &L::totpQuickSearchCopyCode;
        QTest::newRow("settingsCrashReportsTitle") << &L::settingsCrashReportsTitle << &L::settingsAnalyticsTitle;
        QTest::newRow("settingsCrashReportsSubtitle")
            << &L::settingsCrashReportsSubtitle << &L::settingsAnalyticsSubtitle;
        QTest::newRow("settingsClose") << &L::settingsClose << &L::commonClose;
        QTest::newRow("settingsImportVerifyPasscodeCancel")
            << &L::settingsImportVerifyPasscodeCancel << &L::lockBiometricCancelButton;
        QTest::newRow("syncDialogOK") << &L::syncDialogOK << &L::commonOK;
        QTest::newRow("emailLabel") << &L::emailLabel << &L::profileEmail;
        QTest::newRow("verifyCodeConfirm") << &L::verifyCodeConfirm << &L::settingsImportVerifyPasscodeConfirm;
        QTest::newRow("registerSendCodeFailed") << &L::registerSendCodeFailed << &L::verificationCodeSendFailed;
        QTest::newRow("profileHelpSupport") << &L::profileHelpSupport << &L::settingsHelpSupport;
        QTest::newRow("profileDeleteAccount") << &L::profileDeleteAccount << &L::profileDeleteAccountTitle;
        QTest::newRow("profileDeleteAllPasswords")
            << &L::profileDeleteAllPasswords << &L::profileDeleteAllPasswordsTitle;
        QTest::newRow("privacyPolicyLastUpdated") << &L::privacyPolicyLastUpdated << &L::tosLastUpdated;
        QTest::newRow("privacyPolicyClose") << &L::privacyPolicyClose << &L::commonClose;
        QTest::newRow("tosClose") << &L::tosClose << &L::commonClose;
    }

    void furtherMessagesRepeatTheirOriginalEverywhere()
    {
        QFETCH(Getter, further);
        QFETCH(Getter, original);
        // Every catalogue is checked, and a failure names the locale that differs.
        for (const auto& [name, catalogue] : everyCatalogue()) {
            QVERIFY2(((*catalogue).*further)() == ((*catalogue).*original)(), qPrintable(name));
        }
    }

    void relativeTimesOfSettingsRepeatTheProfileOnes()
    {
        for (const auto& [name, catalogue] : everyCatalogue()) {
            // Checked once with a count of one and an empty suffix, and once with five and the
            // English "s".
            for (const auto& [count, suffix] : {std::pair{1, QString()}, std::pair{5, QStringLiteral("s")}}) {
                QVERIFY2(catalogue->settingsMinutesAgo(count, suffix) == catalogue->profileMinuteAgo(count, suffix),
                         qPrintable(name));
                QVERIFY2(catalogue->settingsHoursAgo(count, suffix) == catalogue->profileHourAgo(count, suffix),
                         qPrintable(name));
            }
        }
    }

    // Only the English catalogue is checked for this pair.
    void vaultDeleteReadsAsCommonDeleteInEnglish()
    {
        const AppLocalizationsEn english;
        QCOMPARE(english.vaultDelete(), english.commonDelete());
    }

    void sameTextInEveryLocale_data()
    {
        QTest::addColumn<Getter>("getter");
        QTest::newRow("appName") << &AppLocalizations::appName;
        QTest::newRow("emailHint") << &AppLocalizations::emailHint;
        QTest::newRow("passwordHint") << &AppLocalizations::passwordHint;
        QTest::newRow("verificationCodeHint") << &AppLocalizations::verificationCodeHint;
        QTest::newRow("settingsEncryptionValue") << &AppLocalizations::settingsEncryptionValue;
        QTest::newRow("profileEmailSupportAddress") << &AppLocalizations::profileEmailSupportAddress;
    }

    void sameTextInEveryLocale()
    {
        QFETCH(Getter, getter);
        // English is the reference: every supported catalogue, English included, must return the
        // same text.
        const QString english = (AppLocalizationsEn().*getter)();
        for (const auto& [name, catalogue] : everyCatalogue()) {
            QVERIFY2(((*catalogue).*getter)() == english, qPrintable(name));
        }
    }

    void hongKongShowsTaiwanTextOutsideItsOwnWording_data()
    {
        QTest::addColumn<Getter>("getter");
        // These messages are not among Hong Kong's own wordings, so they must read exactly as in
        // Taiwan.
        QTest::newRow("lockUnlockTitle") << &AppLocalizations::lockUnlockTitle;
        QTest::newRow("profileDangerZone") << &AppLocalizations::profileDangerZone;
        QTest::newRow("settingsTitle") << &AppLocalizations::settingsTitle;
        QTest::newRow("tosSection1Title") << &AppLocalizations::tosSection1Title;
        QTest::newRow("totpCopyCode") << &AppLocalizations::totpCopyCode;
    }

    void hongKongShowsTaiwanTextOutsideItsOwnWording()
    {
        QFETCH(Getter, getter);
        const AppLocalizationsZhHantHk hongKong;
        const AppLocalizationsZhHantTw taiwan;
        QCOMPARE((hongKong.*getter)(), (taiwan.*getter)());
    }

    void traditionalChineseExtendsSimplified()
    {
        const std::unique_ptr<AppLocalizations> hongKong = lookupAppLocalizations(locale("zh_Hant_HK"));
        const std::unique_ptr<AppLocalizations> taiwan = lookupAppLocalizations(locale("zh_Hant_TW"));
        // A successful dynamic_cast shows that both Traditional catalogues derive from the plain
        // Chinese class.
        QVERIFY(dynamic_cast<const AppLocalizationsZh*>(hongKong.get()) != nullptr);
        QVERIFY(dynamic_cast<const AppLocalizationsZh*>(taiwan.get()) != nullptr);
    }

    void addressesComeFromTheBuild()
    {
        const AppLocalizationsEn english;
        // The expected address comes from the build settings, so the test follows whatever the
        // build configures.
        const QString supportEmail = QString::fromUtf8(BuildSettings::kSupportEmail);
        QCOMPARE(english.profileEmailSupportAddress(), supportEmail);
        // The support address must close both texts, on its own line after a fixed label.
        QVERIFY(english.privacyPolicySection9Content().endsWith(QStringLiteral("\nSupport: ") + supportEmail));
        QVERIFY(english.tosSection13Content().endsWith(QStringLiteral("\nSupport: ") + supportEmail));
        QVERIFY(english.tosSection1Content().contains(QString::fromUtf8(BuildSettings::kEulaUrl)));
        // No unexpanded ${...} placeholder may remain in any text that takes build values.
        for (const QString& text :
             {english.privacyPolicySection9Content(), english.tosSection13Content(), english.tosSection1Content()}) {
            QVERIFY2(!text.contains(QStringLiteral("${")), qPrintable(text));
        }
    }
};

} // namespace test_app_localizations

QUILLBOX_TEST_GUILESS_MAIN(test_app_localizations::TestAppLocalizations)
#include "test_app_localizations.moc"
