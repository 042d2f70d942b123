// The stored vault's own reader against the JSON library, and its writer against both: whatever
// the reader takes, the library takes the same way, and what the writer makes reads back the same.
// The JSON check that builds nothing takes what the library reads.
#include "core/text/bounded_json.h"
#include "core/text/json_string.h"
#include "core/vault/vault_document.h"
#include "fuzz_support.h"

namespace {

using Json = nlohmann::ordered_json;

// Whether every value the JSON library reads has its place in the vault's form, also one that a
// later value of the same name replaces: the vault reader refuses a text with such a value.
struct VaultForm
{
    bool kept = true;

    bool operator()(int depth, Json::parse_event_t event, const Json& parsed)
    {
        switch (event) {
        case Json::parse_event_t::object_start:
            kept = kept && (depth == 0 || depth == 2);
            break;
        case Json::parse_event_t::array_start:
            kept = kept && depth == 1;
            break;
        case Json::parse_event_t::value:
            kept = kept && depth == 3 && parsed.is_string();
            break;
        default:
            break;
        }
        return true;
    }
};

// The categories as the JSON library reads the text, when it has the vault's form.
std::optional<QList<VaultCategory>> generalReading(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    QList<VaultCategory> categories;
    for (const auto& [name, entries] : json.items()) {
        if (!entries.is_array())
            return std::nullopt;
        VaultCategory category{JsonString::textOf(name), {}};
        for (const Json& entry : entries) {
            std::optional<VaultEntry> read = entry.is_object() ? VaultEntry::fromJson(entry) : std::nullopt;
            if (!read)
                return std::nullopt;
            category.entries.append(std::move(*read));
        }
        categories.append(std::move(category));
    }
    return categories;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using FuzzSupport::require;
    const QString text = FuzzSupport::textOf(data, size);
    if (text.isEmpty())
        return 0;
    const VaultDocument document = VaultDocument::fromText(text);
    VaultForm form;
    const Json json =
        BoundedJson::parse(QStringView(text), [&form](int depth, Json::parse_event_t event, Json& parsed) {
            return form(depth, event, parsed);
        });
    require(BoundedJson::isJson(text) == !json.is_discarded(),
            "the check that builds nothing takes exactly what the JSON library reads");
    const std::optional<QList<VaultCategory>> general = generalReading(json);
    if (document.isUnreadable()) {
        require(!general || !form.kept,
                "the vault reader refuses no text of the vault's form that the JSON library reads");
        return 0;
    }
    require(general.has_value(), "the vault reader takes only what the JSON library reads as a vault");
    require(document.categories() == *general, "the vault reader reads as the JSON library does");

    const QString written = document.toText();
    require(written == QString::fromStdString(json.dump()), "the vault writer writes as the JSON library does");
    const VaultDocument again = VaultDocument::fromText(written);
    require(!again.isUnreadable() && again.categories() == document.categories(),
            "a written vault reads back the same");
    return 0;
}
