// quillbox-l10n-gen: turns the message catalogue's JSON sources into C++ classes.
//
//   quillbox-l10n-gen --sources DIR --output DIR --template CODE --locale CODE[:BASE[:TEXTS_FROM]]...
//                     [--define NAME=VALUE]... [--fill-from-template] [--expect-messages N]
//
// Sources. DIR holds one file per locale, app_<code>.json, each one JSON object of message key to
// text. The template locale's file (English) decides which messages exist, their order and their
// parameters: a message with parameters has a sibling "@<key>" object
//     "@totpLinkedTo": {"placeholders": [{"name": "categoryName", "type": "text"},
//                                        {"name": "entryTitle", "type": "text"}]}
// whose list gives the parameters in positional order; "int" parameters are written as decimal
// digits, "text" and "suffix" parameters unchanged. A "suffix" carries an English plural ending,
// which languages without such endings leave out. A text marks the place of parameter N as {N}; a
// locale may place its parameters in any order, and must use the placeholders that English uses,
// except suffixes, and no others. A text
// names a build value as ${NAME} (an address, say); --define supplies it, so no such value is
// written in the sources.
//
// Locales. Each --locale is CODE[:BASE[:TEXTS_FROM]]. The class of CODE extends the class of BASE
// (the abstract catalogue when BASE is empty) and overrides the messages whose text differs from
// BASE's. Keys the file of CODE leaves out take the text of TEXTS_FROM; without TEXTS_FROM they are
// missing, which fails unless --fill-from-template fills them with the English text.
//
// Failure. A missing key, an unknown key, placeholders other than those allowed, a malformed text or
// a message count other than --expect-messages is reported with the file and the key, and the run
// exits with status 1 without writing anything.

#include "catalogue.h"
#include "cpp_writer.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>

namespace {

using namespace l10n_gen;

struct Options
{
    std::filesystem::path sources;
    std::filesystem::path output;
    std::string templateCode;
    std::vector<LocaleEntry> locales;
    BuildValues values;
    bool fillFromTemplate = false;
    std::optional<std::size_t> expectedMessages;
};

constexpr int kExitProblems = 1;
constexpr int kExitUsage = 2;

[[noreturn]] void usageError(const std::string& problem)
{
    std::cerr
        << "quillbox-l10n-gen: " << problem << "\n"
        << "usage: quillbox-l10n-gen --sources DIR --output DIR --template CODE --locale CODE[:BASE[:TEXTS_FROM]]...\n"
        << "                         [--define NAME=VALUE]... [--fill-from-template] [--expect-messages N]\n";
    std::exit(kExitUsage);
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--fill-from-template") {
            options.fillFromTemplate = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            usageError("missing value after " + argument);
        }
        const std::string& value = arguments[++i];
        if (argument == "--sources") {
            options.sources = value;
        } else if (argument == "--output") {
            options.output = value;
        } else if (argument == "--template") {
            options.templateCode = value;
        } else if (argument == "--locale") {
            const std::optional<LocaleEntry> locale = LocaleEntry::parse(value);
            if (!locale) {
                usageError("malformed locale \"" + value + "\"");
            }
            options.locales.push_back(*locale);
        } else if (argument == "--define") {
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0) {
                usageError("--define wants NAME=VALUE, not \"" + value + "\"");
            }
            options.values[value.substr(0, equals)] = value.substr(equals + 1);
        } else if (argument == "--expect-messages") {
            try {
                options.expectedMessages = static_cast<std::size_t>(std::stoul(value));
            } catch (const std::exception&) {
                usageError("--expect-messages wants a number, not \"" + value + "\"");
            }
        } else {
            usageError("unknown argument " + argument);
        }
    }
    if (options.sources.empty() || options.output.empty() || options.templateCode.empty()) {
        usageError("--sources, --output and --template are required");
    }
    return options;
}

const LocaleEntry* findLocale(const Options& options, const std::string& code)
{
    for (const LocaleEntry& locale : options.locales) {
        if (locale.code == code) {
            return &locale;
        }
    }
    return nullptr;
}

// Follows `next` from every locale; a chain longer than the list of locales runs in a circle.
template <typename Next> bool formsCycle(const Options& options, Next next)
{
    for (const LocaleEntry& start : options.locales) {
        const LocaleEntry* current = &start;
        for (std::size_t steps = 0; current != nullptr && !next(*current).empty(); ++steps) {
            if (steps > options.locales.size()) {
                return true;
            }
            current = findLocale(options, next(*current));
        }
    }
    return false;
}

void checkLocaleList(const Options& options)
{
    std::set<std::string> codes;
    for (const LocaleEntry& locale : options.locales) {
        if (!codes.insert(locale.code).second) {
            usageError("locale " + locale.code + " is listed twice");
        }
    }
    const LocaleEntry* english = findLocale(options, options.templateCode);
    if (english == nullptr || !english->base.empty() || !english->textsFrom.empty()) {
        usageError("the template locale " + options.templateCode + " must be listed, without base or stand-in");
    }
    for (const LocaleEntry& locale : options.locales) {
        for (const std::string& other : {locale.base, locale.textsFrom}) {
            if (!other.empty() && findLocale(options, other) == nullptr) {
                usageError("locale " + locale.code + " refers to " + other + ", which is not listed");
            }
        }
    }
    if (formsCycle(options, [](const LocaleEntry& l) { return l.base; }) ||
        formsCycle(options, [](const LocaleEntry& l) { return l.textsFrom; })) {
        usageError("the locales' bases or stand-ins run in a circle");
    }
}

std::vector<const Message*> overridesOf(const LocaleEntry& locale, const TemplateCatalogue& catalogue,
                                        const std::map<std::string, LocaleTexts>& resolved)
{
    std::vector<const Message*> overrides;
    for (const Message& message : catalogue.messages) {
        if (locale.base.empty() ||
            resolved.at(locale.code).at(message.key).text != resolved.at(locale.base).at(message.key).text) {
            overrides.push_back(&message);
        }
    }
    return overrides;
}

bool writeFile(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << content;
    stream.close();
    if (!stream) {
        std::cerr << "quillbox-l10n-gen: cannot write " << path.string() << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    checkLocaleList(options);

    Diagnostics diagnostics;
    const LocaleEntry& english = *findLocale(options, options.templateCode);
    const std::optional<nlohmann::ordered_json> englishDocument =
        readJsonObject(options.sources / english.fileName(), english.fileName(), diagnostics);
    if (!englishDocument) {
        std::cerr << diagnostics.lines().front() << "\n";
        return kExitProblems;
    }
    const TemplateCatalogue catalogue = loadTemplate(*englishDocument, english.fileName(), options.values, diagnostics);
    if (options.expectedMessages && catalogue.messages.size() != *options.expectedMessages) {
        diagnostics.report(english.fileName(), {},
                           "holds " + std::to_string(catalogue.messages.size()) + " messages; the catalogue has " +
                               std::to_string(*options.expectedMessages));
    }

    std::map<std::string, LocaleTexts> own;
    own[english.code] = catalogue.texts;
    for (const LocaleEntry& locale : options.locales) {
        if (locale.code == english.code) {
            continue;
        }
        const std::optional<nlohmann::ordered_json> document =
            readJsonObject(options.sources / locale.fileName(), locale.fileName(), diagnostics);
        own[locale.code] = document
                               ? loadTranslation(*document, locale.fileName(), catalogue, options.values, diagnostics)
                               : LocaleTexts();
    }
    const std::map<std::string, LocaleTexts> resolved =
        resolveLocales(options.locales, own, catalogue, options.fillFromTemplate, diagnostics);

    if (!diagnostics.empty()) {
        for (const std::string& line : diagnostics.lines()) {
            std::cerr << line << "\n";
        }
        std::cerr << "quillbox-l10n-gen: " << diagnostics.lines().size() << " problem(s); nothing written\n";
        return kExitProblems;
    }

    std::error_code error;
    std::filesystem::create_directories(options.output, error);
    const CppWriter writer(catalogue);
    bool written = writeFile(options.output / (fileStem({}) + ".h"), writer.abstractHeader());
    for (const LocaleEntry& locale : options.locales) {
        const std::vector<const Message*> overrides = overridesOf(locale, catalogue, resolved);
        const std::filesystem::path stem = options.output / fileStem(locale.code);
        written = writeFile(stem.string() + ".h", writer.localeHeader(locale, overrides)) && written;
        written = writeFile(stem.string() + ".cpp", writer.localeSource(locale, overrides, resolved.at(locale.code))) &&
                  written;
    }
    return written ? 0 : kExitProblems;
}
