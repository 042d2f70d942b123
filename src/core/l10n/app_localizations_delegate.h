#pragma once

#include "app_locale.h"
#include "app_localizations.h"

#include <memory>

// How the app object loads a catalogue for its locale. There is one instance,
// AppLocalizations::delegate().
class AppLocalizationsDelegate
{
public:
    // True when the locale's language has a catalogue; script and country play no part.
    bool isSupported(const AppLocale& locale) const;

    // The catalogue for a supported locale, ready at once; see lookupAppLocalizations.
    std::unique_ptr<AppLocalizations> load(const AppLocale& locale) const;

    // Catalogues hold no state, so a new delegate never needs the catalogue of a locale loaded again.
    bool shouldReload(const AppLocalizationsDelegate& old) const;
};
