/*
 * Parses locale tags into AppLocale values and normalizes them. fromString splits the text at "_"
 * or "-" and checks the shape of each subtag with the helpers below. It then fixes the letter case
 * and hands the parts to the constructor, which swaps deprecated language and country subtags
 * through the replacement tables. toString joins the present subtags again with "_".
 */
#include "app_locale.h"

#include <QList>

namespace {

struct Replacement
{
    QStringView deprecated;
    QStringView current;
};

// The language and region subtags that the IANA subtag registry marks deprecated with a preferred value.
constexpr Replacement kLanguageReplacements[] = {
    {u"in", u"id"}, {u"iw", u"he"}, {u"ji", u"yi"}, {u"jw", u"jv"}, {u"mo", u"ro"},
};
constexpr Replacement kCountryReplacements[] = {
    {u"BU", u"MM"}, {u"DD", u"DE"}, {u"FX", u"FR"}, {u"TP", u"TL"}, {u"YD", u"YE"}, {u"ZR", u"CD"},
};

// A linear scan of the table. A code with no entry, the empty one included, comes back unchanged,
// so "iw" becomes "he" and "en" stays "en".
template <std::size_t N> QString current(const QString& code, const Replacement (&replacements)[N])
{
    for (const Replacement& replacement : replacements) {
        if (code == replacement.deprecated) {
            return replacement.current.toString();
        }
    }
    return code;
}

bool allLetters(QStringView part)
{
    for (const QChar c : part) {
        // Only ASCII letters count, so a non-ASCII letter such as "é" fails the first test.
        if (c.unicode() > 0x7F || !c.isLetter()) {
            return false;
        }
    }
    return true;
}

bool allDigits(QStringView part)
{
    for (const QChar c : part) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

bool isLanguage(QStringView part)
{
    // Lengths 2–3 and 5–8 pass, and a four-letter first part is never taken as a language.
    return allLetters(part) && ((part.size() >= 2 && part.size() <= 3) || (part.size() >= 5 && part.size() <= 8));
}

bool isScript(QStringView part)
{
    return part.size() == 4 && allLetters(part);
}

bool isCountry(QStringView part)
{
    // A region is two letters or three digits, such as "419".
    return (part.size() == 2 && allLetters(part)) || (part.size() == 3 && allDigits(part));
}

} // namespace

AppLocale::AppLocale(const QString& languageCode, const QString& scriptCode, const QString& countryCode)
    : m_languageCode(current(languageCode, kLanguageReplacements)), m_scriptCode(scriptCode),
      m_countryCode(current(countryCode, kCountryReplacements))
{
}

std::optional<AppLocale> AppLocale::fromString(QStringView text)
{
    QList<QStringView> parts;
    qsizetype start = 0;
    // Runs one past the end so that the last part is also appended. Adjacent or trailing
    // separators give empty parts, which no check accepts. For "en-US" the parts are "en" and
    // "US".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'_' || text[i] == u'-') {
            parts.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    // The loop appends at least once, so front() always exists. The empty text gives one empty
    // part, which fails isLanguage.
    if (parts.size() > 3 || !isLanguage(parts.front())) {
        return std::nullopt;
    }
    QString script;
    QString country;
    qsizetype next = 1;
    if (next < parts.size() && isScript(parts[next])) {
        // Title-cases the script, so "hANT" becomes "Hant".
        script = parts[next].left(1).toString().toUpper() + parts[next].sliced(1).toString().toLower();
        ++next;
    }
    if (next < parts.size() && isCountry(parts[next])) {
        country = parts[next].toString().toUpper();
        ++next;
    }
    // Any part left over makes the whole text invalid, such as a second country or an empty part.
    if (next != parts.size()) {
        return std::nullopt;
    }
    return AppLocale(parts.front().toString().toLower(), script, country);
}

QString AppLocale::toString() const
{
    QString text = m_languageCode;
    for (const QString* part : {&m_scriptCode, &m_countryCode}) {
        if (!part->isEmpty()) {
            text += u'_';
            text += *part;
        }
    }
    return text;
}
