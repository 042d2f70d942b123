#pragma once

#include "app_locale.h"
#include "app_localizations.h"

#include <memory>
#include <stdexcept>

// Raised for a locale whose language has no catalogue. The app resolves every locale to a supported
// one before it loads a catalogue, so this marks a fault in the build rather than in the input.
class UnsupportedLocaleError : public std::runtime_error
{
public:
    explicit UnsupportedLocaleError(const QString& localeName);

    const QString& localeName() const { return m_localeName; }

private:
    QString m_localeName;
};

// A new catalogue for `locale`: the Hong Kong or Taiwan catalogue for exactly "zh_Hant_HK" or
// "zh_Hant_TW", otherwise the catalogue of the locale's language, whatever its script and country
// ("zh_TW" and "zh_Hant" give Simplified Chinese). Throws UnsupportedLocaleError for any other language.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale& locale);
