/*
 * Reads and writes the user's chosen locale under the "app_locale" key of the platform key-value
 * store. The stored text is split at "_" into language, script and country.
 */
#include "core/l10n/saved_app_locale.h"

#include "platform/key_value_store.h"
#include "platform/platform.h"

#include <QStringList>

namespace {

const QString kAppLocaleKey = QStringLiteral("app_locale");

} // namespace

std::optional<AppLocale> parseAppLocaleString(const QString& text)
{
    const QStringList parts = text.split(u'_');
    // split never returns an empty list, so front() exists. An empty text or a leading "_" leaves
    // it empty.
    if (parts.front().isEmpty())
        return std::nullopt;
    switch (parts.size()) {
    case 1:
        return AppLocale(parts[0]);
    case 2:
        // "zh_Hant" is the one two-part form whose second part is a script.
        if (parts[0] == QLatin1String("zh") && parts[1] == QLatin1String("Hant"))
            return AppLocale(parts[0], parts[1]);
        // Any other two-part text is a language and a country, as in "pt_BR".
        return AppLocale(parts[0], {}, parts[1]);
    case 3:
        return AppLocale(parts[0], parts[1], parts[2]);
    default:
        return std::nullopt;
    }
}

std::optional<AppLocale> loadSavedAppLocale()
{
    const std::optional<QString> stored = Platform::keyValueStore().string(kAppLocaleKey);
    if (!stored)
        return std::nullopt;
    return parseAppLocaleString(*stored);
}

void saveAppLocale(const AppLocale& locale)
{
    Platform::keyValueStore().setString(kAppLocaleKey, locale.toString());
}
