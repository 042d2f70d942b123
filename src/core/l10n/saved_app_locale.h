#pragma once

#include "app_locale.h"

#include <QString>
#include <optional>

// The interface language the user chose, kept as text under `app_locale`: language, then script
// if any, then country if any, joined by "_" ("en", "pt_BR", "zh_Hant", "zh_Hant_TW"). Once a
// language was chosen the app no longer follows the system's.

// None for the empty text, four or more parts, or an empty language. The parts are not checked
// against the supported locales: resolution does that.
std::optional<AppLocale> parseAppLocaleString(const QString& text);

// None when nothing usable is stored. Throws PlatformError when the store cannot be read.
std::optional<AppLocale> loadSavedAppLocale();

// Throws PlatformError when the store cannot be written.
void saveAppLocale(const AppLocale& locale);
