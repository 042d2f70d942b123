/*
 * Builds one catalogue per supported locale in initTestCase and keeps them in a map keyed by each
 * locale's text form. It then runs table-driven checks whose rows carry a callable that produces a
 * message, often with the list of locales the row applies to. Each test body fetches catalogues by
 * name through catalogue(), calls the row's callable, and compares the text with fragments,
 * numbers, markers or another message. Messages that take parameters are called with fixed values
 * or marker strings, so a check can find where an argument landed. Every test relies on
 * initTestCase having filled the map first, which Qt Test ensures by running it before the other
 * slots.
 */
#include "app_locale.h"
#include "app_localizations.h"
#include "app_localizations_lookup.h"
#include "build_settings.h"
#include "test_program.h"

#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

namespace test_catalogue_structure {

// The rules every translation of the catalogue keeps, checked through the generated classes in all
// 13 locales: the fragments that must survive translation, the texts that messages or locales share,
// where a plural suffix is placed, and which messages Hong Kong words apart from Taiwan.

using namespace Qt::StringLiterals;

using Text = std::function<QString(const AppLocalizations&)>;
using Suffixed = std::function<QString(const AppLocalizations&, const QString& suffix)>;

} // namespace test_catalogue_structure

// Lets QTest data columns hold the suffix-taking callable.
Q_DECLARE_METATYPE(test_catalogue_structure::Suffixed)

namespace test_catalogue_structure {

namespace {

using L = AppLocalizations;

// Wraps a no-argument getter in a Text callable and captures the member pointer by value, so the
// row can outlive this call.
Text text(QString (AppLocalizations::*getter)() const)
{
    return [getter](const AppLocalizations& catalogue) { return (catalogue.*getter)(); };
}

// Locale names in supportedLocales order, the same strings initTestCase uses as map keys.
QStringList everyLocale()
{
    QStringList names;
    for (const AppLocale& supported : AppLocalizations::supportedLocales()) {
        names << supported.toString();
    }
    return names;
}

// Removes every occurrence of each excluded name; names that are not in the list are ignored.
QStringList everyLocaleBut(const QStringList& excluded)
{
    QStringList names = everyLocale();
    for (const QString& name : excluded) {
        names.removeAll(name);
    }
    return names;
}

// Locale groups used by rows; each name must be a key of the map, or catalogue() stops the run.
const QStringList kChinese = {u"zh"_s, u"zh_Hant_HK"_s, u"zh_Hant_TW"_s};
const QStringList kTraditional = {u"zh_Hant_HK"_s, u"zh_Hant_TW"_s};
const QStringList kLatinScript = {u"de"_s, u"en"_s, u"es"_s, u"fr"_s, u"it"_s, u"nl"_s, u"pt"_s};

// Stand-ins for arguments, chosen so that no catalogue text contains them by itself.
const QString kMarker = u"[marker]"_s;
// A second marker, distinct from kMarker, for messages that take two text arguments.
const QString kOtherMarker = u"[other]"_s;

// `number` written in ASCII digits and not part of a longer number ("30" but not "300").
bool containsNumber(const QString& text, qint64 number)
{
    // The lookbehind and lookahead forbid an adjacent ASCII digit: for 30, "30 seconds" and "30s"
    // match while "300" and "130" do not. The number is inserted in decimal with no grouping.
    return text.contains(QRegularExpression(QStringLiteral("(?<![0-9])%1(?![0-9])").arg(number)));
}

// A row of the Hong Kong table: key becomes the test row name and text produces the message.
struct Message
{
    // Points at the string literal produced by stringising, so it stays valid for the whole run.
    const char* key;
    Text text;
};

// The messages whose Hong Kong text is worded apart from the Taiwan text; Hong Kong shows the Taiwan
// text of every other message. The last three repeat the texts of settingsHelpSupport, profileEmail
// and verificationCodeSendFailed, so they follow them.
// clang-format off
#define MESSAGE(key) Message{#key, text(&AppLocalizations::key)}
// MESSAGE stringises the name of a no-argument getter and wraps the getter. Messages that take
// arguments get an explicit lambda with fixed values instead, so both Chinese catalogues are
// called identically.
const Message kHongKongWordings[] = {
    MESSAGE(helpSupportHereToHelp), MESSAGE(helpSupportContactUs), MESSAGE(helpSupportEmailPrompt),
    MESSAGE(helpSupportDetailPrompt), MESSAGE(quickAccessSubtitle), MESSAGE(navGenerator),
    MESSAGE(lockPasswordsDoNotMatch), MESSAGE(lockSetupFailed), MESSAGE(lockIncorrectPassword),
    MESSAGE(securityScoreKeepImproving),
    Message{"securityIssueLastChanged", [](const L& l) { return l.securityIssueLastChanged(7, QString()); }},
    MESSAGE(totpLabel), MESSAGE(totpDeleteConfirm),
    Message{"totpImportDone", [](const L& l) { return l.totpImportDone(3); }},
    MESSAGE(totpAlreadyImported), MESSAGE(totpImportNone), MESSAGE(totpAddAccount), MESSAGE(totpEditAccount),
    MESSAGE(totpScanQrTip), MESSAGE(totpEmptyTitle), MESSAGE(totpPickQrImageTip), MESSAGE(totpEmptySubtitle),
    MESSAGE(totpViewAccount), MESSAGE(totpSecretHint), MESSAGE(totpScanQr), MESSAGE(totpCameraPermission),
    MESSAGE(totpImportReviewTitle), MESSAGE(totpImportReviewSubtitle),
    Message{"totpImportHotpSkipped", [](const L& l) { return l.totpImportHotpSkipped(2); }},
    Message{"totpImportManyFromFile", [](const L& l) { return l.totpImportManyFromFile(4); }},
    MESSAGE(totpScanQrTitle), MESSAGE(totpScanQrHint), MESSAGE(totpInvalidQr),
    MESSAGE(vaultConfirmPasswordChangeMessage), MESSAGE(vaultConfirmPasswordChangeTitle),
    MESSAGE(vaultDescriptionOptional),
    MESSAGE(generatedPasswordSubtitle), MESSAGE(generatedPasswordTitle), MESSAGE(tipChangeRegularly),
    MESSAGE(tipAvoidPersonalInfo), MESSAGE(passwordOptionsSubtitle), MESSAGE(passwordGeneratorTitle),
    MESSAGE(generateNewPassword),
    MESSAGE(settingsBiometricUnlock), MESSAGE(settingsBiometricUnlockDescription), MESSAGE(settingsWifiOnlyDescription),
    MESSAGE(settingsPrivacyTitle), MESSAGE(settingsPrivacySubtitle), MESSAGE(settingsPrivacyPolicy),
    MESSAGE(settingsHelpSupport), MESSAGE(settingsUnableToAccessFile),
    MESSAGE(syncShowQRForPairing), MESSAGE(syncNoLockSetup), MESSAGE(syncScanQRHint), MESSAGE(syncScanQRCode),
    MESSAGE(syncEnterPasscodeSubtitle),
    MESSAGE(logoutLocalMessage), MESSAGE(loginFailedGeneric), MESSAGE(loginEnterEmail), MESSAGE(serverConnectionFailed),
    MESSAGE(authTokenMissing), MESSAGE(verificationCodeSent), MESSAGE(serverMissingAccountData),
    MESSAGE(registrationFailedGeneric), MESSAGE(sendVerificationCode),
    Message{"resendCodeWithTimer", [](const L& l) { return l.resendCodeWithTimer(42); }},
    MESSAGE(resendCode), MESSAGE(sendVerificationFirst), MESSAGE(verificationCodeSendFailed),
    MESSAGE(verifyEmailTitle), MESSAGE(verifyEmailSubtitle), MESSAGE(invalidVerificationCode),
    Message{"resendCodeCountdown", [](const L& l) { return l.resendCodeCountdown(42); }},
    MESSAGE(accountSaveFailed),
    MESSAGE(profileHelpSupportSubtitle), MESSAGE(profileEmailSupport), MESSAGE(profileFAQDescription),
    MESSAGE(profilePageHelp), MESSAGE(profilePageHelpDescription), MESSAGE(profileNoEmail), MESSAGE(profileEmail),
    MESSAGE(profileConnectedDevices),
    MESSAGE(privacyPolicyTitle), MESSAGE(privacyPolicyIntroTitle), MESSAGE(privacyPolicyIntroContent),
    MESSAGE(privacyPolicySection1Content), MESSAGE(privacyPolicySection2Content), MESSAGE(privacyPolicySection3Title),
    MESSAGE(privacyPolicySection3Content), MESSAGE(privacyPolicySection4Title), MESSAGE(privacyPolicySection4Content),
    MESSAGE(privacyPolicySection5Content), MESSAGE(privacyPolicySection6Content), MESSAGE(privacyPolicySection7Title),
    MESSAGE(privacyPolicySection7Content), MESSAGE(privacyPolicySection8Title), MESSAGE(privacyPolicySection8Content),
    MESSAGE(privacyPolicySection9Content),
    MESSAGE(tosSection1Content), MESSAGE(tosSection2Content), MESSAGE(tosSection3Content), MESSAGE(tosSection4Content),
    MESSAGE(tosSection5Title), MESSAGE(tosSection5Content), MESSAGE(tosSection7Content), MESSAGE(tosSection9Title),
    MESSAGE(tosSection9Content), MESSAGE(tosSection12Content), MESSAGE(tosSection13Content),
    MESSAGE(profileHelpSupport), MESSAGE(emailLabel), MESSAGE(registerSendCodeFailed),
};
// clang-format on

#undef MESSAGE

} // namespace

class TestCatalogueStructure : public QObject
{
    Q_OBJECT

private:
    // Owns one catalogue per supported locale; initTestCase fills it once and every test reads it.
    std::map<QString, std::unique_ptr<AppLocalizations>> m_catalogues;

    // Returns the catalogue for a locale name. An unknown name ends the whole run through qFatal,
    // so a misspelt row cannot pass silently.
    const AppLocalizations& catalogue(const QString& locale) const
    {
        const auto found = m_catalogues.find(locale);
        if (found == m_catalogues.end()) {
            qFatal("no catalogue for %s", qPrintable(locale));
        }
        return *found->second;
    }

private slots:
    void initTestCase()
    {
        for (const AppLocale& supported : AppLocalizations::supportedLocales()) {
            // emplace keeps the first entry for a key, so two supported locales with the same text
            // form would collapse into one; the size check below would catch that.
            m_catalogues.emplace(supported.toString(), lookupAppLocalizations(supported));
        }
        // Thirteen catalogues, one per supported locale.
        QCOMPARE(m_catalogues.size(), std::size_t{13});
    }

    void fragmentsSurviveTranslation_data()
    {
        QTest::addColumn<Text>("message");
        QTest::addColumn<QStringList>("fragments");
        QTest::addColumn<QStringList>("locales");
        // Most rows apply to every locale; the regional rows at the end each name a single locale.
        const QStringList every = everyLocale();
        const QStringList brand = {u"Orvella Local"_s};
        const QStringList brandAndFormer = {u"Orvella Local"_s, u"Tessaly"_s};
        // Each row lists fragments that must appear unchanged in the message of every listed
        // locale.
        QTest::newRow("trayShowWindow") << text(&L::trayShowWindow) << brand << every;
        QTest::newRow("syncShowQRForPairing") << text(&L::syncShowQRForPairing) << brand << every;
        QTest::newRow("settingsAutoStartDescription") << text(&L::settingsAutoStartDescription) << brand << every;
        QTest::newRow("appFormerName") << text(&L::appFormerName) << QStringList{u"Tessaly"_s} << every;
        QTest::newRow("privacyPolicyIntroContent") << text(&L::privacyPolicyIntroContent) << brandAndFormer << every;
        QTest::newRow("tosSection1Content") << text(&L::tosSection1Content) << brandAndFormer << every;
        QTest::newRow("tosSection9Content") << text(&L::tosSection9Content) << brandAndFormer << every;
        QTest::newRow("settingsEncryptionValue")
            << text(&L::settingsEncryptionValue) << QStringList{u"AES-256"_s} << every;
        QTest::newRow("totpPasteImportTip")
            << text(&L::totpPasteImportTip) << QStringList{u"otpauth://"_s, u"otpauth-migration://"_s, u"Base32"_s}
            << every;
        QTest::newRow("totpPasteLooksLikeCode")
            << text(&L::totpPasteLooksLikeCode) << QStringList{u"otpauth://"_s, u"otpauth-migration://"_s, u"Base32"_s}
            << every;
        QTest::newRow("totpSecretHint") << text(&L::totpSecretHint) << QStringList{u"otpauth://"_s, u"Base32"_s}
                                        << every;
        QTest::newRow("totpVaultCreateLink") << text(&L::totpVaultCreateLink) << QStringList{u"TOTP"_s} << every;
        // A message that takes a count is called with a fixed value; only the fragment is checked
        // here, not the number.
        QTest::newRow("totpImportHotpSkipped")
            << Text([](const L& l) { return l.totpImportHotpSkipped(2); }) << QStringList{u"HOTP"_s} << every;
        QTest::newRow("continueWithGoogle") << text(&L::continueWithGoogle) << QStringList{u"Google"_s} << every;
        QTest::newRow("continueWithApple") << text(&L::continueWithApple) << QStringList{u"Apple"_s} << every;
        QTest::newRow("continueWithFacebook") << text(&L::continueWithFacebook) << QStringList{u"Facebook"_s} << every;
        // The start-up errors name the keyrings the user may have to start or unlock, and the data
        // file the user may have to restore, free space for or give back to their user.
        const QStringList keyrings = {u"GNOME Keyring"_s, u"KWallet"_s, u"Orvella Local"_s};
        // The start-up keyring errors must name the two keyrings and the application.
        QTest::newRow("startupKeyringUnavailable") << text(&L::startupKeyringUnavailable) << keyrings << every;
        QTest::newRow("startupKeyringLocked") << text(&L::startupKeyringLocked) << keyrings << every;
        QTest::newRow("startupKeyringFailed") << text(&L::startupKeyringFailed) << keyrings << every;
        // The data-file argument must stand on a line of its own, so the marker is searched for
        // between two line breaks.
        const QStringList dataFile = {u"\n"_s + kMarker + u"\n"_s, u"Orvella Local"_s};
        QTest::newRow("startupDataDamaged")
            << Text([](const L& l) { return l.startupDataDamaged(kMarker); }) << dataFile << every;
        QTest::newRow("startupDiskFull") << Text([](const L& l) { return l.startupDiskFull(kMarker); }) << dataFile
                                         << every;
        QTest::newRow("startupDataNotPermitted")
            << Text([](const L& l) { return l.startupDataNotPermitted(kMarker); }) << dataFile << every;
        QTest::newRow("startupDataFailed")
            << Text([](const L& l) { return l.startupDataFailed(kMarker); }) << dataFile << every;
        // Hong Kong asks to try again in words of its own, Taiwan in its usual ones.
        for (const auto& [name, getter] : {std::pair{"lockPasswordsDoNotMatch", &L::lockPasswordsDoNotMatch},
                                           std::pair{"lockSetupFailed", &L::lockSetupFailed}}) {
            QTest::addRow("%s, Hong Kong", name)
                << text(getter) << QStringList{u"請重試。"_s} << QStringList{u"zh_Hant_HK"_s};
            QTest::addRow("%s, Taiwan", name)
                << text(getter) << QStringList{u"請再試一次。"_s} << QStringList{u"zh_Hant_TW"_s};
        }
    }

    void fragmentsSurviveTranslation()
    {
        QFETCH(Text, message);
        QFETCH(QStringList, fragments);
        QFETCH(QStringList, locales);
        // Every fragment is checked in every listed locale, and a failure shows the locale and the
        // whole text.
        for (const QString& locale : locales) {
            const QString shown = message(catalogue(locale));
            for (const QString& fragment : fragments) {
                QVERIFY2(shown.contains(fragment), qPrintable(locale + u": "_s + shown));
            }
        }
    }

    void fixedNumbersStandInEveryLocale_data()
    {
        QTest::addColumn<Text>("message");
        QTest::addColumn<qint64>("number");
        // These numbers are written into the text rather than passed as arguments, and every
        // locale must show them in ASCII digits.
        QTest::newRow("passwordCopiedAutoClear") << text(&L::passwordCopiedAutoClear) << qint64{30};
        QTest::newRow("totpCodeCopied") << text(&L::totpCodeCopied) << qint64{30};
        QTest::newRow("totpSecretCopied") << text(&L::totpSecretCopied) << qint64{30};
        QTest::newRow("totpAlreadyImported") << text(&L::totpAlreadyImported) << qint64{30};
        QTest::newRow("settingsClearClipboardDescription") << text(&L::settingsClearClipboardDescription) << qint64{30};
        QTest::newRow("settingsAutoLockDescription") << text(&L::settingsAutoLockDescription) << qint64{5};
        QTest::newRow("lockSetupSubtitle") << text(&L::lockSetupSubtitle) << qint64{6};
        QTest::newRow("lockConfirmPasswordSubtitle") << text(&L::lockConfirmPasswordSubtitle) << qint64{6};
        QTest::newRow("lockUnlockSubtitle") << text(&L::lockUnlockSubtitle) << qint64{6};
        QTest::newRow("settingsImportVerifyPasscodeMessage")
            << text(&L::settingsImportVerifyPasscodeMessage) << qint64{6};
        QTest::newRow("syncEnterPasscodeSubtitle") << text(&L::syncEnterPasscodeSubtitle) << qint64{6};
        QTest::newRow("securityIssueOldPasswords") << text(&L::securityIssueOldPasswords) << qint64{90};
        QTest::newRow("vaultTitleMaxLength") << text(&L::vaultTitleMaxLength) << qint64{255};
        QTest::newRow("vaultPasswordMaxLength") << text(&L::vaultPasswordMaxLength) << qint64{128};
        QTest::newRow("vaultDescriptionMaxLength") << text(&L::vaultDescriptionMaxLength) << qint64{256};
        QTest::newRow("tipUse12Chars") << text(&L::tipUse12Chars) << qint64{12};
        QTest::newRow("tosLastUpdated") << text(&L::tosLastUpdated) << qint64{2026};
    }

    void fixedNumbersStandInEveryLocale()
    {
        QFETCH(Text, message);
        QFETCH(qint64, number);
        for (const QString& locale : everyLocale()) {
            const QString shown = message(catalogue(locale));
            // A number embedded in a longer run of digits does not count, so a text showing only
            // 300 fails the check for 30.
            QVERIFY2(containsNumber(shown, number), qPrintable(locale + u": "_s + shown));
        }
    }

    // The generator's samples and the configuration name stand in parentheses, full-width ones in Chinese.
    void bracketedSamplesStandInEveryLocale_data()
    {
        QTest::addColumn<Text>("message");
        QTest::addColumn<QString>("sample");
        // Each sample must appear inside brackets exactly as written, so no locale translates the
        // character ranges or the configuration name.
        QTest::newRow("uppercaseLetters") << text(&L::uppercaseLetters) << u"A-Z"_s;
        QTest::newRow("lowercaseLetters") << text(&L::lowercaseLetters) << u"a-z"_s;
        QTest::newRow("numbersLabel") << text(&L::numbersLabel) << u"0-9"_s;
        QTest::newRow("symbolsLabel") << text(&L::symbolsLabel) << u"!@#%"_s;
        QTest::newRow("settingsImportVerifyPasscodeAppSecretMissing")
            << text(&L::settingsImportVerifyPasscodeAppSecretMissing) << u"APP_SECRET"_s;
    }

    void bracketedSamplesStandInEveryLocale()
    {
        QFETCH(Text, message);
        QFETCH(QString, sample);
        for (const QString& locale : everyLocale()) {
            // Chinese locales are expected to use full-width parentheses around the sample, every
            // other locale ASCII ones.
            const QString bracketed = kChinese.contains(locale) ? u"（"_s + sample + u"）"_s : u"("_s + sample + u")"_s;
            const QString shown = message(catalogue(locale));
            QVERIFY2(shown.contains(bracketed), qPrintable(locale + u": "_s + shown));
        }
    }

    // The desktop integration passes the hotkey of the platform it runs on, which every locale shows.
    void hotkeyTipShowsItsArgument()
    {
        for (const QString& locale : everyLocale()) {
            // kMarker stands for the hotkey, and the message must show it.
            const QString shown = catalogue(locale).hideToBackgroundTipMessage(kMarker);
            QVERIFY2(shown.contains(kMarker), qPrintable(locale + u": "_s + shown));
            // A fixed shortcut must not appear, so no locale writes one into the text in place of
            // the argument.
            QVERIFY2(!shown.contains(QString::fromUtf8("⌘⌃P")), qPrintable(locale + u": "_s + shown));
        }
    }

    void buildAddressesStandInEveryLocale_data()
    {
        QTest::addColumn<Text>("message");
        // These three texts carry the build's support address or licence link.
        QTest::newRow("privacyPolicySection9Content") << text(&L::privacyPolicySection9Content);
        QTest::newRow("tosSection13Content") << text(&L::tosSection13Content);
        QTest::newRow("tosSection1Content") << text(&L::tosSection1Content);
    }

    // Every address or link the English text names, the build's support address and licence link
    // among them, stands unchanged in every locale.
    void buildAddressesStandInEveryLocale()
    {
        QFETCH(Text, message);
        const QString english = message(catalogue(u"en"_s));
        // Matches e-mail addresses and http or https links. A link ends at whitespace or a closing
        // parenthesis, so a link written inside parentheses does not take the bracket with it.
        const QRegularExpression addressPattern(QStringLiteral(R"([\w.+-]+@[\w-]+(\.[\w-]+)+|https?://[^\s)]+)"));
        QStringList addresses;
        for (const QRegularExpressionMatch& match : addressPattern.globalMatch(english)) {
            addresses << match.captured();
        }
        // The English text must name at least one address, and the build's support address or
        // licence link must be among them; otherwise the loop below would check nothing.
        QVERIFY(!addresses.isEmpty());
        QVERIFY(addresses.contains(QString::fromUtf8(BuildSettings::kSupportEmail)) ||
                addresses.contains(QString::fromUtf8(BuildSettings::kEulaUrl)));
        // The addresses found in English are the reference every locale is compared against.
        for (const QString& locale : everyLocale()) {
            const QString shown = message(catalogue(locale));
            // No unexpanded ${...} build placeholder may remain in any locale.
            QVERIFY2(!shown.contains(u"${"_s), qPrintable(locale));
            for (const QString& address : addresses) {
                QVERIFY2(shown.contains(address), qPrintable(locale + u" lacks "_s + address));
            }
        }
    }

    void failureTextComesLastAfterAColon_data()
    {
        QTest::addColumn<Text>("message");
        QTest::newRow("settingsImportFilePickerError")
            << Text([](const L& l) { return l.settingsImportFilePickerError(kMarker); });
        QTest::newRow("settingsImportError") << Text([](const L& l) { return l.settingsImportError(kMarker); });
        QTest::newRow("settingsImportProcessingError")
            << Text([](const L& l) { return l.settingsImportProcessingError(kMarker); });
        QTest::newRow("settingsExportError") << Text([](const L& l) { return l.settingsExportError(kMarker); });
    }

    void failureTextComesLastAfterAColon()
    {
        QFETCH(Text, message);
        for (const QString& locale : everyLocale()) {
            const QString shown = message(catalogue(locale));
            // The failure text passed in must close the message.
            QVERIFY2(shown.endsWith(kMarker), qPrintable(locale + u": "_s + shown));
            // French puts a no-break space before its colon and an ordinary one after it.
            const QString lead = shown.chopped(kMarker.size()).trimmed();
            // Once trailing whitespace is trimmed, either an ASCII colon or the full-width colon
            // must come just before the marker.
            QVERIFY2(lead.endsWith(u':') || lead.endsWith(u'：'), qPrintable(locale + u": "_s + shown));
        }
    }

    void placeholdersKeepTheEnglishOrder_data()
    {
        QTest::addColumn<Text>("message");
        QTest::addColumn<QStringList>("arguments");
        // Argument values chosen to occur nowhere else in the text let each argument be found by a
        // single search.
        QTest::newRow("syncSuccessStats") << Text([](const L& l) { return l.syncSuccessStats(111, 222, 333); })
                                          << QStringList{u"111"_s, u"222"_s, u"333"_s};
        QTest::newRow("totpLinkedTo") << Text([](const L& l) { return l.totpLinkedTo(kMarker, kOtherMarker); })
                                      << QStringList{kMarker, kOtherMarker};
        QTest::newRow("vaultDeleteCategoryMessage")
            << Text([](const L& l) { return l.vaultDeleteCategoryMessage(kMarker, 4242); })
            << QStringList{kMarker, u"4242"_s};
    }

    void placeholdersKeepTheEnglishOrder()
    {
        QFETCH(Text, message);
        QFETCH(QStringList, arguments);
        for (const QString& locale : everyLocale()) {
            const QString shown = message(catalogue(locale));
            // Starting at -1 lets the first argument sit at position 0.
            qsizetype previous = -1;
            for (const QString& argument : arguments) {
                // Each argument must occur exactly once, so its position is unambiguous.
                QVERIFY2(shown.count(argument) == 1, qPrintable(locale + u": "_s + shown));
                const qsizetype at = shown.indexOf(argument);
                // Positions must strictly increase: arguments at 10, 25 and 40 pass, while a
                // translation that puts the third argument before the second fails.
                QVERIFY2(at > previous, qPrintable(locale + u": "_s + shown));
                previous = at;
            }
        }
    }

    void namesKeepTheirQuotationMarks_data()
    {
        QTest::addColumn<Text>("message");
        QTest::addColumn<QString>("quoted");
        QTest::addColumn<QStringList>("locales");
        // Straight double quotes for most locales, corner brackets for Chinese.
        const QString straight = u"\"Work\""_s;
        const QString corner = u"「Work」"_s;
        const QStringList straightLocales = everyLocaleBut(kChinese);
        const Text deleteEntry = [](const L& l) { return l.vaultDeleteEntryMessage(u"Work"_s); };
        const Text deleteCategory = [](const L& l) { return l.vaultDeleteCategoryMessage(u"Work"_s, 3); };
        const Text categoryExists = [](const L& l) { return l.vaultCategoryExists(u"Work"_s); };
        const Text moved = [](const L& l) { return l.vaultMoveEntrySnackbar(u"Work"_s); };
        QTest::newRow("vaultDeleteEntryMessage") << deleteEntry << straight << straightLocales;
        QTest::newRow("vaultDeleteEntryMessage, Chinese") << deleteEntry << corner << kChinese;
        QTest::newRow("vaultDeleteCategoryMessage") << deleteCategory << straight << straightLocales;
        QTest::newRow("vaultDeleteCategoryMessage, Chinese") << deleteCategory << corner << kChinese;
        QTest::newRow("vaultCategoryExists") << categoryExists << straight << straightLocales;
        QTest::newRow("vaultCategoryExists, Chinese") << categoryExists << corner << kChinese;
        // The snackbar message varies more. Japanese also takes corner brackets and French uses
        // guillemets with no-break spaces inside, so both are removed from the straight-quote
        // list.
        QTest::newRow("vaultMoveEntrySnackbar")
            << moved << straight << everyLocaleBut(kChinese + QStringList{u"ja"_s, u"fr"_s});
        QTest::newRow("vaultMoveEntrySnackbar, Chinese and Japanese")
            << moved << corner << kChinese + QStringList{u"ja"_s};
        QTest::newRow("vaultMoveEntrySnackbar, French") << moved << u"«\u00A0Work\u00A0»"_s << QStringList{u"fr"_s};
    }

    void namesKeepTheirQuotationMarks()
    {
        QFETCH(Text, message);
        QFETCH(QString, quoted);
        QFETCH(QStringList, locales);
        // Only the listed locales are checked, each against the one quoting style its row gives.
        for (const QString& locale : locales) {
            const QString shown = message(catalogue(locale));
            QVERIFY2(shown.contains(quoted), qPrintable(locale + u": "_s + shown));
        }
    }

    void listLinesKeepTheirMarkers()
    {
        const std::pair<QString (AppLocalizations::*)() const, QString> tips[] = {
            {&L::settingsExportImportTipsLine2, u"1. "_s},
            {&L::settingsExportImportTipsLine3, u"2. "_s},
            {&L::settingsExportImportTipsLine4, u"3. "_s},
            {&L::settingsExportImportTipsLine5, u"4. "_s},
        };
        for (const QString& locale : everyLocale()) {
            const AppLocalizations& l = catalogue(locale);
            // The first line is a heading, so it must not start with a digit.
            QVERIFY2(!l.settingsExportImportTipsLine1().front().isDigit(), qPrintable(locale));
            for (const auto& [getter, number] : tips) {
                QVERIFY2((l.*getter)().startsWith(number), qPrintable(locale + u": "_s + (l.*getter)()));
            }
            // The help description must hold exactly four lines when split on newline, each
            // starting with a bullet and a space.
            const QStringList lines = l.profilePageHelpDescription().split(u'\n');
            QCOMPARE(lines.size(), 4);
            for (const QString& line : lines) {
                QVERIFY2(line.startsWith(QString::fromUtf8("• ")), qPrintable(locale + u": "_s + line));
            }
        }
    }

    // Priority badges are lower-case words, and the advice against reuse may follow " and " after
    // the advice on weak passwords, so it begins in lower case where the language allows.
    void wordsStayInLowerCase()
    {
        // Only Latin-script locales are checked, since only they have letter case.
        for (const QString& locale : kLatinScript) {
            const AppLocalizations& l = catalogue(locale);
            for (const QString& priority :
                 {l.securityPriorityHigh(), l.securityPriorityMedium(), l.securityPriorityLow()}) {
                // A badge must equal its own lower-case form, so any capital letter fails it.
                QVERIFY2(priority == priority.toLower(), qPrintable(locale + u": "_s + priority));
            }
            const QString avoidReuse = l.securityRecommendationsAvoidReuse();
            // German is the one listed locale expected not to begin in lower case; every other
            // listed locale must.
            QVERIFY2(avoidReuse.front().isLower() == (locale != u"de"_s), qPrintable(locale + u": "_s + avoidReuse));
        }
    }

    void messagesShareTheirTextWhereTheCatalogueSaysSo_data()
    {
        QTest::addColumn<Text>("message");
        QTest::addColumn<Text>("other");
        QTest::addColumn<QStringList>("equalIn");
        QTest::addColumn<QStringList>("differentIn");
        // Locales in equalIn must give both messages the same text and locales in differentIn must
        // give different text; locales in neither list are not checked.
        const QStringList portuguese = {u"pt"_s};
        QTest::newRow("vaultDelete and commonDelete")
            << text(&L::vaultDelete) << text(&L::commonDelete) << everyLocaleBut(portuguese) << portuguese;
        const QStringList ownPolicyTitle = {u"de"_s, u"es"_s, u"fr"_s, u"it"_s, u"ko"_s, u"pt"_s};
        QTest::newRow("privacyPolicyTitle and settingsPrivacyPolicy")
            << text(&L::privacyPolicyTitle) << text(&L::settingsPrivacyPolicy) << everyLocaleBut(ownPolicyTitle)
            << ownPolicyTitle;
        const QStringList ownTermsTitle = {u"es"_s, u"fr"_s, u"it"_s, u"pt"_s};
        QTest::newRow("tosTitle and settingsTermsOfService")
            << text(&L::tosTitle) << text(&L::settingsTermsOfService) << everyLocaleBut(ownTermsTitle) << ownTermsTitle;
        // Strength and score words coincide only in some languages, so these rows name just those
        // locales and check no difference.
        QTest::newRow("strengthWeak and securityScorePoor")
            << text(&L::strengthWeak) << text(&L::securityScorePoor)
            << QStringList{u"ar"_s, u"de"_s, u"fr"_s, u"ja"_s, u"ko"_s, u"pt"_s} << QStringList();
        QTest::newRow("strengthMedium and securityScoreFair") << text(&L::strengthMedium) << text(&L::securityScoreFair)
                                                              << QStringList{u"fr"_s, u"ko"_s} << QStringList();
        QTest::newRow("strengthMedium and securityPriorityMedium")
            << text(&L::strengthMedium) << text(&L::securityPriorityMedium) << QStringList{u"ar"_s} << QStringList();
        QTest::newRow("vaultAddCategoryCta and vaultAddCategoryCtaMobile")
            << text(&L::vaultAddCategoryCta) << text(&L::vaultAddCategoryCtaMobile) << kTraditional << QStringList();
    }

    void messagesShareTheirTextWhereTheCatalogueSaysSo()
    {
        QFETCH(Text, message);
        QFETCH(Text, other);
        QFETCH(QStringList, equalIn);
        QFETCH(QStringList, differentIn);
        for (const QString& locale : equalIn) {
            const AppLocalizations& l = catalogue(locale);
            // Both texts go into the failure message, so a mismatch shows what each message
            // returned.
            QVERIFY2(message(l) == other(l), qPrintable(locale + u": "_s + message(l) + u" / "_s + other(l)));
        }
        for (const QString& locale : differentIn) {
            const AppLocalizations& l = catalogue(locale);
            QVERIFY2(message(l) != other(l), qPrintable(locale + u": "_s + message(l)));
        }
    }

    void namedLocalesShowTheirText_data()
    {
        QTest::addColumn<Text>("message");
        QTest::addColumn<QStringList>("locales");
        QTest::addColumn<QString>("expected");
        // The application name must read the same in every locale; the rows after it pin regional
        // Chinese wordings and texts that some locales share.
        QTest::newRow("appName") << text(&L::appName) << everyLocale() << u"Orvella Local"_s;
        QTest::newRow("navGenerator, Simplified and Hong Kong")
            << text(&L::navGenerator) << QStringList{u"zh"_s, u"zh_Hant_HK"_s} << u"生成器"_s;
        QTest::newRow("navGenerator, Taiwan") << text(&L::navGenerator) << QStringList{u"zh_Hant_TW"_s} << u"產生器"_s;
        QTest::newRow("lockIncorrectPassword, Hong Kong")
            << text(&L::lockIncorrectPassword) << QStringList{u"zh_Hant_HK"_s} << u"密碼錯誤，請重試。"_s;
        QTest::newRow("securityScoreKeepImproving, Hong Kong")
            << text(&L::securityScoreKeepImproving) << QStringList{u"zh_Hant_HK"_s} << u"繼續改進"_s;
        QTest::newRow("securityScoreKeepImproving, Taiwan")
            << text(&L::securityScoreKeepImproving) << QStringList{u"zh_Hant_TW"_s} << u"持續改進"_s;
        const Text lastChanged = [](const L& l) { return l.securityIssueLastChanged(7, QString()); };
        QTest::newRow("securityIssueLastChanged, Hong Kong")
            << lastChanged << QStringList{u"zh_Hant_HK"_s} << u"上次更改於 7 天前"_s;
        QTest::newRow("securityIssueLastChanged, Taiwan")
            << lastChanged << QStringList{u"zh_Hant_TW"_s} << u"上次變更於 7 天前"_s;
        QTest::newRow("vaultDescriptionOptional, Hong Kong")
            << text(&L::vaultDescriptionOptional) << QStringList{u"zh_Hant_HK"_s} << u"描述（可選）"_s;
        QTest::newRow("vaultDescriptionOptional, Taiwan")
            << text(&L::vaultDescriptionOptional) << QStringList{u"zh_Hant_TW"_s} << u"描述（選填）"_s;
        QTest::newRow("passwordGeneratorTitle, Hong Kong")
            << text(&L::passwordGeneratorTitle) << QStringList{u"zh_Hant_HK"_s} << u"密碼生成器"_s;
        QTest::newRow("passwordGeneratorTitle, Taiwan")
            << text(&L::passwordGeneratorTitle) << QStringList{u"zh_Hant_TW"_s} << u"密碼產生器"_s;
        QTest::newRow("profileEmail, Hong Kong")
            << text(&L::profileEmail) << QStringList{u"zh_Hant_HK"_s} << u"電郵地址"_s;
        QTest::newRow("profileDangerZone, Traditional") << text(&L::profileDangerZone) << kTraditional << u"危險區域"_s;
        QTest::newRow("privacyPolicyTitle, Hong Kong")
            << text(&L::privacyPolicyTitle) << QStringList{u"zh_Hant_HK"_s} << u"私隱政策"_s;
        QTest::newRow("tosSection9Title, Hong Kong")
            << text(&L::tosSection9Title) << QStringList{u"zh_Hant_HK"_s} << u"9. 知識產權"_s;
        QTest::newRow("tosSection9Title, Taiwan")
            << text(&L::tosSection9Title) << QStringList{u"zh_Hant_TW"_s} << u"9. 智慧財產權"_s;
        // Texts written alike in both Chinese scripts, which the Traditional catalogues take over.
        QTest::newRow("lockBiometricCancelButton, Chinese")
            << text(&L::lockBiometricCancelButton) << kChinese << u"取消"_s;
        // Texts that the Simplified catalogue defines and the Traditional ones repeat are checked
        // in all three Chinese locales.
        QTest::newRow("securityStatisticsDays, Chinese") << text(&L::securityStatisticsDays) << kChinese << u"天"_s;
        QTest::newRow("vaultTitle, Chinese") << text(&L::vaultTitle) << kChinese << u"您的密保箱"_s;
        QTest::newRow("vaultMoveEntrySnackbar, Chinese")
            << Text([](const L& l) { return l.vaultMoveEntrySnackbar(u"Work"_s); }) << kChinese << u"已移至「Work」"_s;
        // Hong Kong is left out of this row, so its text is not checked here.
        QTest::newRow("settingsSyncNow, Simplified and Taiwan")
            << text(&L::settingsSyncNow) << QStringList{u"zh"_s, u"zh_Hant_TW"_s} << u"立即同步"_s;
        QTest::newRow("profileYesterday, Chinese") << text(&L::profileYesterday) << kChinese << u"昨天"_s;
        QTest::newRow("profileDaysAgo, Chinese")
            << Text([](const L& l) { return l.profileDaysAgo(3); }) << kChinese << u"3 天前"_s;
        QTest::newRow("vaultAddCategoryCta, Traditional")
            << text(&L::vaultAddCategoryCta) << kTraditional << u"新增類別"_s;
        // Texts one locale shares with another.
        QTest::newRow("totpRemainingSeconds, Spanish French Portuguese")
            << Text([](const L& l) { return l.totpRemainingSeconds(5); }) << QStringList{u"es"_s, u"fr"_s, u"pt"_s}
            << u"5s restantes"_s;
        // Spanish and Portuguese must produce identical text, including the bracketed sample.
        QTest::newRow("symbolsLabel, Spanish and Portuguese")
            << text(&L::symbolsLabel) << QStringList{u"es"_s, u"pt"_s} << u"Símbolos (!@#%)"_s;
        QTest::newRow("numbersLabel, Spanish and Portuguese")
            << text(&L::numbersLabel) << QStringList{u"es"_s, u"pt"_s} << u"Números (0-9)"_s;
        QTest::newRow("lowercaseLetters, Spanish and Portuguese")
            << text(&L::lowercaseLetters) << QStringList{u"es"_s, u"pt"_s} << u"Letras minúsculas (a-z)"_s;
        QTest::newRow("strengthStrong, Italian and Portuguese")
            << text(&L::strengthStrong) << QStringList{u"it"_s, u"pt"_s} << u"Forte"_s;
        QTest::newRow("profileFAQ") << text(&L::profileFAQ) << QStringList{u"de"_s, u"en"_s, u"fr"_s, u"it"_s}
                                    << u"FAQ"_s;
        QTest::newRow("totpAuthenticatorTitle")
            << text(&L::totpAuthenticatorTitle) << QStringList{u"de"_s, u"en"_s, u"nl"_s} << u"Authenticator"_s;
        // The time arrives as already formatted text and is placed unchanged after the word for
        // today.
        QTest::newRow("profileTodayAt, Japanese") << Text([](const L& l) { return l.profileTodayAt(u"9:05 AM"_s); })
                                                  << QStringList{u"ja"_s} << u"今日 9:05 AM"_s;
        QTest::newRow("profileTodayAt, Korean") << Text([](const L& l) { return l.profileTodayAt(u"9:05 AM"_s); })
                                                << QStringList{u"ko"_s} << u"오늘 9:05 AM"_s;
        QTest::newRow("profileTodayAt, Chinese")
            << Text([](const L& l) { return l.profileTodayAt(u"9:05 AM"_s); }) << kChinese << u"今天 9:05 AM"_s;
        QTest::newRow("profileMonthJanuary, Japanese")
            << text(&L::profileMonthJanuary) << QStringList{u"ja"_s} << u"1月"_s;
        QTest::newRow("profileMonthJanuary, Korean")
            << text(&L::profileMonthJanuary) << QStringList{u"ko"_s} << u"1월"_s;
    }

    void namedLocalesShowTheirText()
    {
        QFETCH(Text, message);
        QFETCH(QStringList, locales);
        QFETCH(QString, expected);
        for (const QString& locale : locales) {
            // An exact match is required in every listed locale.
            QVERIFY2(message(catalogue(locale)) == expected, qPrintable(locale + u": "_s + message(catalogue(locale))));
        }
    }

    // Callers pass the English plural suffix whatever the locale. A language whose word takes no "s"
    // leaves the suffix out, so its text reads the same for any suffix; French and Portuguese mark
    // the adjective too.
    void pluralSuffixIsPlacedOnlyWhereTheWordTakesIt_data()
    {
        // A row lists where the suffix is placed once and where it is placed twice; every other
        // locale must leave it out.
        QTest::addColumn<Suffixed>("message");
        QTest::addColumn<QStringList>("placedOnce");
        QTest::addColumn<QStringList>("placedTwice");
        const QStringList romance = {u"en"_s, u"es"_s, u"fr"_s, u"pt"_s};
        QTest::newRow("settingsDaysAgo") << Suffixed([](const L& l, const QString& s) {
            return l.settingsDaysAgo(5, s);
        }) << romance << QStringList();
        QTest::newRow("settingsMinutesAgo")
            << Suffixed([](const L& l, const QString& s) { return l.settingsMinutesAgo(5, s); }) << romance
            << QStringList();
        QTest::newRow("settingsHoursAgo")
            << Suffixed([](const L& l, const QString& s) { return l.settingsHoursAgo(5, s); }) << romance
            << QStringList();
        QTest::newRow("profileMinuteAgo")
            << Suffixed([](const L& l, const QString& s) { return l.profileMinuteAgo(5, s); }) << romance
            << QStringList();
        QTest::newRow("profileHourAgo") << Suffixed([](const L& l, const QString& s) { return l.profileHourAgo(5, s); })
                                        << romance << QStringList();
        QTest::newRow("securityRecommendationsUpdateWeak")
            << Suffixed([](const L& l, const QString& s) { return l.securityRecommendationsUpdateWeak(5, s); })
            << QStringList{u"en"_s} << QStringList{u"fr"_s, u"pt"_s};
        // Rows with two empty lists require every locale to ignore the suffix.
        QTest::newRow("securityIssuePasswordsAffected")
            << Suffixed([](const L& l, const QString& s) { return l.securityIssuePasswordsAffected(5, s); })
            << QStringList() << QStringList();
        QTest::newRow("securityIssueLastChanged")
            << Suffixed([](const L& l, const QString& s) { return l.securityIssueLastChanged(5, s); }) << QStringList()
            << QStringList();
    }

    void pluralSuffixIsPlacedOnlyWhereTheWordTakesIt()
    {
        QFETCH(Suffixed, message);
        QFETCH(QStringList, placedOnce);
        QFETCH(QStringList, placedTwice);
        for (const QString& locale : everyLocale()) {
            const AppLocalizations& l = catalogue(locale);
            // placedTwice wins over placedOnce, and a locale in neither list expects 0 markers.
            const qsizetype expected = placedTwice.contains(locale) ? 2 : placedOnce.contains(locale) ? 1 : 0;
            // Passing kMarker as the suffix makes each placement countable.
            const QString marked = message(l, kMarker);
            QVERIFY2(marked.count(kMarker) == expected, qPrintable(locale + u": "_s + marked));
            if (expected == 0) {
                // With no marker placed, the text must be identical whether the suffix is "s" or
                // empty, so nothing else in the text depends on the suffix.
                QCOMPARE(message(l, u"s"_s), message(l, QString()));
            }
        }
    }

    void pluralSuffixReadsAsGiven_data()
    {
        QTest::addColumn<Suffixed>("message");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        const Suffixed daysAgo = [](const L& l, const QString& s) { return l.settingsDaysAgo(5, s); };
        const Suffixed updateWeak = [](const L& l, const QString& s) {
            return l.securityRecommendationsUpdateWeak(5, s);
        };
        // English appends the suffix to the noun. French writes its own plural and Japanese has
        // none, yet both read correctly when given the English "s".
        QTest::newRow("days, English") << daysAgo << u"en"_s << u"5 days ago"_s;
        QTest::newRow("days, French") << daysAgo << u"fr"_s << u"il y a 5 jours"_s;
        QTest::newRow("days, Japanese") << daysAgo << u"ja"_s << u"5日前"_s;
        QTest::newRow("weak passwords, English") << updateWeak << u"en"_s << u"Update 5 weak passwords"_s;
        QTest::newRow("weak passwords, Portuguese") << updateWeak << u"pt"_s << u"Atualizar 5 senhas fracas"_s;
        // Spanish needs no suffix because the count moves into parentheses after the noun.
        QTest::newRow("weak passwords, Spanish")
            << updateWeak << u"es"_s << u"Actualizar las contraseñas débiles (5)"_s;
    }

    void pluralSuffixReadsAsGiven()
    {
        QFETCH(Suffixed, message);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // Each catalogue is given the English suffix exactly as a caller passes it.
        QCOMPARE(message(catalogue(locale), u"s"_s), expected);
    }

    void hongKongWordsItsOwnMessages_data()
    {
        QTest::addColumn<Text>("message");
        // One row per table entry, named by its key.
        for (const Message& message : kHongKongWordings) {
            QTest::newRow(message.key) << message.text;
        }
    }

    void hongKongWordsItsOwnMessages()
    {
        QFETCH(Text, message);
        const QString hongKong = message(catalogue(u"zh_Hant_HK"_s));
        // For each listed message, Hong Kong's text must differ from Taiwan's.
        QVERIFY2(hongKong != message(catalogue(u"zh_Hant_TW"_s)), qPrintable(hongKong));
    }
};

} // namespace test_catalogue_structure

QUILLBOX_TEST_GUILESS_MAIN(test_catalogue_structure::TestCatalogueStructure)
#include "test_catalogue_structure.moc"
