#include "screens/settings/supported_languages.h"

#include "core/text/bidi_text.h"

#include <algorithm>

namespace {

// The name in the language itself, then in English: the first part is isolated, so an Arabic name
// reads in its place in a Latin list rather than turning the whole line around.
SupportedLanguage language(const char* code, const char* nativeName, const char* englishName = "",
                           const char* script = "", const char* country = "")
{
    const QString native = QString::fromUtf8(nativeName);
    const QString name =
        *englishName ? QStringLiteral("%1 (%2)").arg(BidiText::isolated(native), QString::fromLatin1(englishName))
                     : native;
    return {AppLocale(QString::fromLatin1(code), QString::fromLatin1(script), QString::fromLatin1(country)), name};
}

} // namespace

const QList<SupportedLanguage>& SupportedLanguages::all()
{
    static const QList<SupportedLanguage> languages = {
        language("ar", "العربية", "Arabic"),
        language("de", "Deutsch", "German"),
        language("en", "English"),
        language("es", "Español", "Spanish"),
        language("fr", "Français", "French"),
        language("it", "Italiano", "Italian"),
        language("ja", "日本語", "Japanese"),
        language("ko", "한국어", "Korean"),
        language("nl", "Nederlands", "Dutch"),
        language("pt", "Português", "Portuguese"),
        language("zh", "简体中文", "Simplified Chinese"),
        language("zh", "繁體中文（香港）", "Traditional Chinese - Hong Kong", "Hant", "HK"),
        language("zh", "繁體中文（台灣）", "Traditional Chinese - Taiwan", "Hant", "TW"),
    };
    return languages;
}

bool SupportedLanguages::isLocaleMatch(const AppLocale& a, const AppLocale& b)
{
    // AppLocale keeps its codes in canonical form, deprecated codes already replaced.
    return a.languageCode() == b.languageCode() && a.scriptCode() == b.scriptCode() &&
           a.countryCode() == b.countryCode();
}

const SupportedLanguage& SupportedLanguages::shownFor(const AppLocale& locale)
{
    const QList<SupportedLanguage>& languages = all();
    const auto match =
        std::find_if(languages.cbegin(), languages.cend(),
                     [&locale](const SupportedLanguage& candidate) { return isLocaleMatch(candidate.locale, locale); });
    return match != languages.cend() ? *match : languages.constFirst();
}

QString SupportedLanguages::badgeText(const AppLocale& locale)
{
    return locale.languageCode().toUpper();
}
