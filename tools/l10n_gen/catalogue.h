#pragma once

#include "message_text.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace l10n_gen {

struct Parameter
{
    std::string name;
    bool integer = false; // "int" parameters are written as decimal digits, "text" ones unchanged
    // A "suffix" is a text parameter carrying an English plural ending; languages without such
    // endings may leave it out of their texts.
    bool omissible = false;
};

struct Message
{
    std::string key;
    std::vector<Parameter> parameters;
};

// One locale of the catalogue, as the build lists it: "zh_Hant_HK:zh:zh_Hant_TW".
struct LocaleEntry
{
    std::string code;      // language[_Script][_COUNTRY], also the source file's name: app_<code>.json
    std::string base;      // locale whose class this one extends; empty for the abstract catalogue
    std::string textsFrom; // locale whose texts stand in for every key this locale's file leaves out

    static std::optional<LocaleEntry> parse(const std::string& argument);
    std::string fileName() const { return "app_" + code + ".json"; }
};

// Problems found in the sources, each naming the file and the key, so that one run shows them all.
class Diagnostics
{
public:
    void report(const std::string& file, const std::string& key, const std::string& problem);
    bool empty() const { return m_lines.empty(); }
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

using LocaleTexts = std::map<std::string, MessageText>;

// The English file: it alone decides the messages, their order and their parameters.
struct TemplateCatalogue
{
    std::string fileName;
    std::vector<Message> messages;
    LocaleTexts texts;

    const Message* find(const std::string& key) const;
};

// Reads a file that must hold one JSON object; a key given twice in one object is reported, since
// the JSON library would otherwise keep the last one without a word.
std::optional<nlohmann::ordered_json> readJsonObject(const std::filesystem::path& path, const std::string& fileName,
                                                     Diagnostics& diagnostics);

TemplateCatalogue loadTemplate(const nlohmann::ordered_json& document, const std::string& fileName,
                               const BuildValues& values, Diagnostics& diagnostics);

// The texts a translation file gives; unknown keys, parameter descriptions and placeholder sets
// other than the English text's are reported.
LocaleTexts loadTranslation(const nlohmann::ordered_json& document, const std::string& fileName,
                            const TemplateCatalogue& catalogue, const BuildValues& values, Diagnostics& diagnostics);

// Fills the keys a locale leaves out: from its `textsFrom` locale, else from English when
// `fillFromTemplate` is set; any key still missing is reported. `own` holds every listed locale's
// texts, and every `textsFrom` names a listed locale without running in a circle.
std::map<std::string, LocaleTexts> resolveLocales(const std::vector<LocaleEntry>& locales,
                                                  const std::map<std::string, LocaleTexts>& own,
                                                  const TemplateCatalogue& catalogue, bool fillFromTemplate,
                                                  Diagnostics& diagnostics);

} // namespace l10n_gen
