/*
 * Connects the app's catalogue loading to the lookup: one static delegate, a support check on the
 * language alone, and loading passed on to lookupAppLocalizations.
 */
#include "app_localizations_delegate.h"

#include "app_localizations_lookup.h"

#include <algorithm>

const AppLocalizationsDelegate& AppLocalizations::delegate()
{
    static const AppLocalizationsDelegate instance;
    return instance;
}

bool AppLocalizationsDelegate::isSupported(const AppLocale& locale) const
{
    const QList<AppLocale>& supported = AppLocalizations::supportedLocales();
    // Only the language code is compared, so "zh_Hant_MO" counts as supported through plain "zh".
    return std::any_of(supported.begin(), supported.end(), [&locale](const AppLocale& candidate) {
        return candidate.languageCode() == locale.languageCode();
    });
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const AppLocale& locale) const
{
    return lookupAppLocalizations(locale);
}

bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate&) const
{
    return false;
}
