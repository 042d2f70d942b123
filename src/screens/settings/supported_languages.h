#pragma once

#include "app_locale.h"

#include <QList>
#include <QString>

// The interface languages the settings tab offers, in the order of its picker, each under a name
// that reads the same in every language.
struct SupportedLanguage
{
    AppLocale locale;
    QString name;
};

namespace SupportedLanguages {

const QList<SupportedLanguage>& all();

// Same language, same script and same country, an absent script or country matching only an
// absent one: "zh" does not match "zh_Hant_TW".
bool isLocaleMatch(const AppLocale& a, const AppLocale& b);

// The first supported language that matches `locale`; the first of all (Arabic) when none does.
const SupportedLanguage& shownFor(const AppLocale& locale);

// The language code in upper case: "ZH" for all three Chinese locales.
QString badgeText(const AppLocale& locale);

} // namespace SupportedLanguages
