/*
 * Maps a locale to a newly built catalogue and lists the supported locales. lookupAppLocalizations
 * first compares the locale's full "_"-joined text with the entries that have a script and a
 * country. It then compares the language code with the language table. It throws
 * UnsupportedLocaleError when neither matches. Each table entry holds a factory made from the
 * create template, so a catalogue is built only once it is chosen.
 */
#include "app_localizations_lookup.h"

#include "app_localizations_ar.h"
#include "app_localizations_de.h"
#include "app_localizations_en.h"
#include "app_localizations_es.h"
#include "app_localizations_fr.h"
#include "app_localizations_it.h"
#include "app_localizations_ja.h"
#include "app_localizations_ko.h"
#include "app_localizations_nl.h"
#include "app_localizations_pt.h"
#include "app_localizations_zh.h"
#include "app_localizations_zh_hant_hk.h"
#include "app_localizations_zh_hant_tw.h"

namespace {

using Factory = std::unique_ptr<AppLocalizations> (*)();

// One instantiation per catalogue type gives a plain function pointer that matches Factory.
template <typename Catalogue> std::unique_ptr<AppLocalizations> create()
{
    return std::make_unique<Catalogue>();
}

struct Entry
{
    QStringView name;
    Factory factory;
};

// Locales with a script and a country match only in full.
constexpr Entry kFullLocales[] = {
    {u"zh_Hant_HK", &create<AppLocalizationsZhHantHk>},
    {u"zh_Hant_TW", &create<AppLocalizationsZhHantTw>},
};

constexpr Entry kLanguages[] = {
    {u"ar", &create<AppLocalizationsAr>}, {u"de", &create<AppLocalizationsDe>}, {u"en", &create<AppLocalizationsEn>},
    {u"es", &create<AppLocalizationsEs>}, {u"fr", &create<AppLocalizationsFr>}, {u"it", &create<AppLocalizationsIt>},
    {u"ja", &create<AppLocalizationsJa>}, {u"ko", &create<AppLocalizationsKo>}, {u"nl", &create<AppLocalizationsNl>},
    {u"pt", &create<AppLocalizationsPt>}, {u"zh", &create<AppLocalizationsZh>},
};

// Puts the locale name into the message and converts it to std::string for std::runtime_error.
std::string errorText(const QString& localeName)
{
    return QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". This is likely a fault "
                          "in the generation of the message catalogue; please report it with a reproducible sample "
                          "and the configuration the catalogue generator was run with.")
        .arg(localeName)
        .toStdString();
}

} // namespace

// The message is built from the name before the base is constructed. The name itself is also kept
// for callers of localeName().
UnsupportedLocaleError::UnsupportedLocaleError(const QString& localeName)
    : std::runtime_error(errorText(localeName)), m_localeName(localeName)
{
}

const QList<AppLocale>& AppLocalizations::supportedLocales()
{
    // Built once on the first call and shared after that. Besides the eleven plain languages it
    // lists the two Hant locales that kFullLocales matches.
    static const QList<AppLocale> locales = {
        AppLocale(QStringLiteral("ar")),
        AppLocale(QStringLiteral("de")),
        AppLocale(QStringLiteral("en")),
        AppLocale(QStringLiteral("es")),
        AppLocale(QStringLiteral("fr")),
        AppLocale(QStringLiteral("it")),
        AppLocale(QStringLiteral("ja")),
        AppLocale(QStringLiteral("ko")),
        AppLocale(QStringLiteral("nl")),
        AppLocale(QStringLiteral("pt")),
        AppLocale(QStringLiteral("zh")),
        AppLocale(QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("HK")),
        AppLocale(QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("TW")),
    };
    return locales;
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale& locale)
{
    const QString name = locale.toString();
    // The full-name pass must come first, or "zh_Hant_TW" would stop at the "zh" language entry.
    // "zh_TW" matches no full name and falls through to "zh".
    for (const Entry& entry : kFullLocales) {
        if (name == entry.name) {
            return entry.factory();
        }
    }
    for (const Entry& entry : kLanguages) {
        if (locale.languageCode() == entry.name) {
            return entry.factory();
        }
    }
    // Reached only for a language absent from kLanguages, such as "sv".
    throw UnsupportedLocaleError(name);
}
