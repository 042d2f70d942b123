#pragma once

#include "app_locale.h"

#include <optional>

class QObject;

// Whatever switches the interface language of the objects below it: the app object. Screens ask
// LocaleChooser::of(this), so they need not know what holds the language.
class LocaleChooser
{
public:
    virtual ~LocaleChooser() = default;

    // The language the user chose, or none while the app follows the system's.
    virtual const std::optional<AppLocale>& chosenLocale() const = 0;
    // The supported locale the app shows.
    virtual const AppLocale& currentLocale() const = 0;
    // Switches the whole app to the locale and keeps it as the user's choice.
    virtual void setLocale(const AppLocale& locale) = 0;

    // The nearest chooser above `object`; null when the object is not placed below one.
    static LocaleChooser* of(const QObject* object);
};
