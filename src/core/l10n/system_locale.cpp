/*
 * Derives the preferred locale from environment variables. It takes the first non-empty entry of
 * LANGUAGE, else the first non-empty value of LC_ALL, LC_MESSAGES and LANG. The name is stripped
 * of its codeset and modifier and parsed with AppLocale::fromString.
 */
#include "core/l10n/system_locale.h"

#include <QStringList>

namespace {

QString firstListedLanguage(const QString& languageList)
{
    // Empty entries are skipped, so ":de:en" yields "de".
    const QStringList entries = languageList.split(u':', Qt::SkipEmptyParts);
    return entries.isEmpty() ? QString() : entries.front();
}

// "sr_RS.UTF-8@latin" names the language "sr_RS".
QString withoutCodesetAndModifier(QString name)
{
    // "@" is cut first, then ".", so "sr_RS.UTF-8@latin" becomes "sr_RS.UTF-8" and then "sr_RS".
    for (const QChar separator : {u'@', u'.'}) {
        const qsizetype at = name.indexOf(separator);
        if (at >= 0)
            name.truncate(at);
    }
    return name;
}

} // namespace

std::optional<AppLocale> SystemLocale::preferred(const QProcessEnvironment& environment)
{
    QString name = firstListedLanguage(environment.value(QStringLiteral("LANGUAGE")));
    for (const auto* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!name.isEmpty())
            break;
        name = environment.value(QLatin1String(variable));
    }
    name = withoutCodesetAndModifier(name);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return AppLocale(QStringLiteral("en"));
    return AppLocale::fromString(name);
}
