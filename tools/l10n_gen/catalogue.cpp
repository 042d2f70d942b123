#include "catalogue.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace l10n_gen {
namespace {

using Json = nlohmann::ordered_json;

// Names that the abstract catalogue uses for itself, so no message may take them.
const std::set<std::string> kReservedNames = {"delegate", "supportedLocales"};

// Accepts a name that starts with a lowercase ASCII letter and goes on with ASCII letters and
// digits only: "saveAs2" passes, while "Save", "save_as" and "" fail.
bool isIdentifier(const std::string& name)
{
    if (name.empty() || name.front() < 'a' || name.front() > 'z') {
        return false;
    }
    for (const char c : name) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) {
            return false;
        }
    }
    return true;
}

// Lists placeholder numbers in ascending set order for diagnostics: {1, 3} becomes "{1}, {3}", and
// an empty set becomes "none".
std::string describe(const std::set<int>& placeholders)
{
    if (placeholders.empty()) {
        return "none";
    }
    std::string text;
    for (const int number : placeholders) {
        text += (text.empty() ? "{" : ", {") + std::to_string(number) + "}";
    }
    return text;
}

// The @key value must be exactly {"placeholders": [...]} and each entry exactly a name and a type;
// a bad entry is reported and skipped, so later entries move up one position and the result can be
// shorter than the list.
std::vector<Parameter> readParameters(const Json& description, const std::string& fileName, const std::string& key,
                                      Diagnostics& diagnostics)
{
    std::vector<Parameter> parameters;
    if (!description.is_object() || description.size() != 1 || !description.contains("placeholders") ||
        !description["placeholders"].is_array()) {
        diagnostics.report(fileName, "@" + key, "must be an object holding only a \"placeholders\" array");
        return parameters;
    }
    std::set<std::string> names;
    for (const Json& entry : description["placeholders"]) {
        const bool wellFormed = entry.is_object() && entry.size() == 2 && entry.contains("name") &&
                                entry["name"].is_string() && entry.contains("type") && entry["type"].is_string();
        const std::string type = wellFormed ? entry["type"].get<std::string>() : std::string();
        if (!wellFormed || (type != "int" && type != "text" && type != "suffix")) {
            diagnostics.report(fileName, "@" + key,
                               "each placeholder must be {\"name\": identifier, \"type\": \"int\", \"text\" or "
                               "\"suffix\"}");
            continue;
        }
        const std::string name = entry["name"].get<std::string>();
        // Names must be identifiers and unique within this message; insert's second member is
        // false on a repeat.
        if (!isIdentifier(name) || !names.insert(name).second) {
            diagnostics.report(fileName, "@" + key, "placeholder name \"" + name + "\" is not a unique identifier");
            continue;
        }
        // The two flags record whether the type is "int" and whether it is "suffix"; a "text"
        // placeholder sets neither.
        parameters.push_back(Parameter{name, type == "int", type == "suffix"});
    }
    return parameters;
}

// Wraps parseMessageText, turning a non-string value or a thrown TextError into a diagnostic and
// an empty result.
std::optional<MessageText> readText(const Json& value, const std::string& fileName, const std::string& key,
                                    const BuildValues& values, Diagnostics& diagnostics)
{
    if (!value.is_string()) {
        diagnostics.report(fileName, key, "the text must be a JSON string");
        return std::nullopt;
    }
    try {
        return parseMessageText(value.get<std::string>(), values);
    } catch (const TextError& error) {
        diagnostics.report(fileName, key, error.what());
        return std::nullopt;
    }
}

} // namespace

// Splits the argument at every colon into at most three fields, padding missing ones with empty
// strings: "de:de.json" gives "de", "de.json" and "", while "a:b:c:d", ":x" and "" are rejected.
std::optional<LocaleEntry> LocaleEntry::parse(const std::string& argument)
{
    std::vector<std::string> fields{std::string()};
    for (const char c : argument) {
        if (c == ':') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    if (fields.size() > 3 || fields.front().empty()) {
        return std::nullopt;
    }
    fields.resize(3);
    return LocaleEntry{fields[0], fields[1], fields[2]};
}

void Diagnostics::report(const std::string& file, const std::string& key, const std::string& problem)
{
    // Yields "file: key "k": problem", or "file: problem" when the key is empty.
    m_lines.push_back(file + (key.empty() ? std::string() : ": key \"" + key + "\"") + ": " + problem);
}

// Linear search in message order; the pointer points into messages and stays valid only while that
// vector is not changed.
const Message* TemplateCatalogue::find(const std::string& key) const
{
    for (const Message& message : messages) {
        if (message.key == key) {
            return &message;
        }
    }
    return nullptr;
}

std::optional<Json> readJsonObject(const std::filesystem::path& path, const std::string& fileName,
                                   Diagnostics& diagnostics)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        diagnostics.report(fileName, {}, "cannot be read from " + path.string());
        return std::nullopt;
    }
    // A stack of key sets, one per object currently open, so the same key in two different objects
    // is not a duplicate.
    std::vector<std::set<std::string>> openObjects;
    std::vector<std::string> duplicates;
    // Returning true keeps every parsed value; the callback only watches object starts, object
    // ends and keys.
    const Json::parser_callback_t noteDuplicates = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) {
            openObjects.emplace_back();
        } else if (event == Json::parse_event_t::object_end) {
            openObjects.pop_back();
        } else if (event == Json::parse_event_t::key && !openObjects.empty()) {
            const auto& key = parsed.get_ref<const std::string&>();
            if (!openObjects.back().insert(key).second) {
                duplicates.push_back(key);
            }
        }
        return true;
    };
    Json document;
    try {
        document = Json::parse(stream, noteDuplicates);
    } catch (const Json::parse_error& error) {
        diagnostics.report(fileName, {}, std::string("is not valid JSON: ") + error.what());
        return std::nullopt;
    }
    // Duplicates are reported but do not fail the read; the document is still returned if it is an
    // object.
    for (const std::string& key : duplicates) {
        diagnostics.report(fileName, key, "is given more than once");
    }
    if (!document.is_object()) {
        diagnostics.report(fileName, {}, "must hold one JSON object of message keys");
        return std::nullopt;
    }
    return document;
}

// Keys beginning with @ describe the message of the same name without the @ and are read along
// with it. A message whose name or text is rejected is dropped, and any @ entry for it is then
// reported as describing nothing.
TemplateCatalogue loadTemplate(const Json& document, const std::string& fileName, const BuildValues& values,
                               Diagnostics& diagnostics)
{
    TemplateCatalogue catalogue;
    catalogue.fileName = fileName;
    for (const auto& [key, value] : document.items()) {
        if (key.starts_with('@')) {
            continue;
        }
        if (!isIdentifier(key) || kReservedNames.contains(key)) {
            diagnostics.report(fileName, key, "is not usable as a message name");
            continue;
        }
        std::optional<MessageText> text = readText(value, fileName, key, values, diagnostics);
        if (!text) {
            continue;
        }
        Message message{key, {}};
        if (document.contains("@" + key)) {
            message.parameters = readParameters(document["@" + key], fileName, key, diagnostics);
        }
        // Placeholder numbers count from 1, so none may exceed the number of parameters: a text
        // using {1} and {2} with one described parameter is reported for {2}, but the message is
        // still kept.
        for (const int number : text->placeholders()) {
            if (number > static_cast<int>(message.parameters.size())) {
                diagnostics.report(fileName, key,
                                   "uses {" + std::to_string(number) + "} but describes " +
                                       std::to_string(message.parameters.size()) + " parameter(s)");
            }
        }
        // texts and messages grow together, so messages keeps file order while texts is looked up
        // by key.
        catalogue.texts.emplace(key, std::move(*text));
        catalogue.messages.push_back(std::move(message));
    }
    for (const auto& [key, value] : document.items()) {
        if (key.starts_with('@') && !catalogue.texts.contains(key.substr(1))) {
            diagnostics.report(fileName, key, "describes a message that the file does not have");
        }
    }
    // Runs after all messages are known, so a placeholder named like any message, earlier or later
    // in the file, is caught.
    for (const Message& message : catalogue.messages) {
        for (const Parameter& parameter : message.parameters) {
            if (catalogue.texts.contains(parameter.name) || kReservedNames.contains(parameter.name)) {
                diagnostics.report(fileName, "@" + message.key,
                                   "placeholder name \"" + parameter.name + "\" is also the name of a message");
            }
        }
    }
    return catalogue;
}

// The placeholders of the English text that a translation must use too: all but the suffixes.
std::set<int> requiredPlaceholders(const TemplateCatalogue& catalogue, const std::string& key,
                                   const std::set<int>& english)
{
    // Starts from every number the English text uses and removes index + 1 for each omissible
    // parameter: English {1}, {2} with parameter 2 a suffix leaves {1}.
    std::set<int> required = english;
    for (const Message& message : catalogue.messages) {
        if (message.key != key) {
            continue;
        }
        for (std::size_t index = 0; index < message.parameters.size(); ++index) {
            if (message.parameters[index].omissible) {
                required.erase(static_cast<int>(index) + 1);
            }
        }
    }
    return required;
}

LocaleTexts loadTranslation(const Json& document, const std::string& fileName, const TemplateCatalogue& catalogue,
                            const BuildValues& values, Diagnostics& diagnostics)
{
    LocaleTexts texts;
    for (const auto& [key, value] : document.items()) {
        if (key.starts_with('@')) {
            diagnostics.report(fileName, key, "parameters are described in " + catalogue.fileName + " only");
            continue;
        }
        const auto english = catalogue.texts.find(key);
        // A key the template lacks is reported and skipped.
        if (english == catalogue.texts.end()) {
            diagnostics.report(fileName, key, "unknown key: " + catalogue.fileName + " has no such message");
            continue;
        }
        std::optional<MessageText> text = readText(value, fileName, key, values, diagnostics);
        if (!text) {
            continue;
        }
        const std::set<int> expected = english->second.placeholders();
        const std::set<int> required = requiredPlaceholders(catalogue, key, expected);
        const std::set<int>& used = text->placeholders();
        // The text's placeholders must lie within the English ones and include all required ones:
        // with English {1}, {2} and {2} a suffix, {1} and {1}, {2} pass, while {2} or {1}, {3} are
        // rejected.
        const bool withinExpected = std::includes(expected.begin(), expected.end(), used.begin(), used.end());
        const bool coversRequired = std::includes(used.begin(), used.end(), required.begin(), required.end());
        if (!withinExpected || !coversRequired) {
            diagnostics.report(fileName, key,
                               "placeholders " + describe(text->placeholders()) + " differ from the English " +
                                   describe(expected));
            // A mismatched text is left out, so the key counts as untranslated in the returned
            // texts.
            continue;
        }
        texts.emplace(key, std::move(*text));
    }
    return texts;
}

std::map<std::string, LocaleTexts> resolveLocales(const std::vector<LocaleEntry>& locales,
                                                  const std::map<std::string, LocaleTexts>& own,
                                                  const TemplateCatalogue& catalogue, bool fillFromTemplate,
                                                  Diagnostics& diagnostics)
{
    std::map<std::string, LocaleTexts> resolved;
    const auto resolve = [&](const auto& self, const LocaleEntry& locale) -> const LocaleTexts& {
        if (const auto done = resolved.find(locale.code); done != resolved.end()) {
            return done->second;
        }
        // own must hold an entry for every listed code, as at() throws otherwise.
        LocaleTexts texts = own.at(locale.code);
        const LocaleTexts* standIn = nullptr;
        for (const LocaleEntry& other : locales) {
            if (!locale.textsFrom.empty() && other.code == locale.textsFrom) {
                standIn = &self(self, other);
            }
        }
        for (const Message& message : catalogue.messages) {
            if (texts.contains(message.key)) {
                continue;
            }
            if (standIn != nullptr && standIn->contains(message.key)) {
                texts.emplace(message.key, standIn->at(message.key));
            } else if (fillFromTemplate) {
                texts.emplace(message.key, catalogue.texts.at(message.key));
            } else if (standIn == nullptr) {
                diagnostics.report(locale.fileName(), message.key, "missing: the locale has no text for it");
            }
        }
        return resolved[locale.code] = std::move(texts);
    };
    for (const LocaleEntry& locale : locales) {
        resolve(resolve, locale);
    }
    return resolved;
}

} // namespace l10n_gen
