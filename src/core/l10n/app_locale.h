#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// A locale as the catalogue sees it: a language code, and a script code and a country code where
// given. Unlike QLocale it never fills in a likely script or country, so "zh_TW" stays Chinese for
// Taiwan without a script, which the catalogue's lookup must tell apart from "zh_Hant_TW".
class AppLocale
{
public:
    // Deprecated subtags are replaced by their current ones ("iw" by "he", "BU" by "MM"), so two
    // spellings of one locale compare equal and look up the same catalogue.
    explicit AppLocale(const QString& languageCode, const QString& scriptCode = {}, const QString& countryCode = {});

    // Reads "zh_Hant_HK", "en-US", "pt_BR" or "zh": language[_Script][_COUNTRY], with "_" or "-"
    // between the subtags, in any letter case. Empty for any other shape.
    static std::optional<AppLocale> fromString(QStringView text);

    const QString& languageCode() const { return m_languageCode; }
    const QString& scriptCode() const { return m_scriptCode; }
    const QString& countryCode() const { return m_countryCode; }

    // The subtags that are present, joined by "_": "zh_Hant_HK", "en_US", "zh".
    QString toString() const;

    friend bool operator==(const AppLocale&, const AppLocale&) = default;

private:
    QString m_languageCode;
    QString m_scriptCode;
    QString m_countryCode;
};
