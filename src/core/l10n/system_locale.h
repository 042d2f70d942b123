#pragma once

#include "app_locale.h"

#include <QProcessEnvironment>
#include <optional>

// The system's preferred interface language, as the environment gives it to every program of the
// session: the first entry of LANGUAGE, else LC_ALL, LC_MESSAGES or LANG, in that order of
// precedence. A codeset (".UTF-8") and a modifier ("@euro") are dropped. "C" and "POSIX", and an
// environment that names no language at all, mean English.
class SystemLocale
{
public:
    // None when the variable that applies holds something that is not a locale name.
    static std::optional<AppLocale>
    preferred(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
};
