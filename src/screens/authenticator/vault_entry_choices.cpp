/*
 * Turns the stored vault JSON text into entry references, then filters and orders them for the
 * picker. fromVaultText walks the top-level members as categories and keeps titled objects;
 * ordered_json keeps the document order. sort and matching then work on that list without touching
 * the JSON again.
 */
#include "screens/authenticator/vault_entry_choices.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

QString titleText(const nlohmann::ordered_json& entry)
{
    // A missing or null title gives an empty string, which drops the entry. A title that is not a
    // string is kept as its JSON text, so the number 42 becomes "42".
    const auto title = entry.find("title");
    if (title == entry.end() || title->is_null())
        return {};
    if (title->is_string())
        return QString::fromStdString(title->get<std::string>());
    return QString::fromStdString(title->dump());
}

} // namespace

QList<VaultEntryRef> VaultEntryChoices::fromVaultText(const QString& text)
{
    QList<VaultEntryRef> choices;
    // Parsing with exceptions off returns a discarded value for bad text instead of throwing.
    const auto document = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return choices;
    for (const auto& [category, entries] : document.items()) {
        if (!entries.is_array())
            continue;
        for (const auto& entry : entries) {
            if (!entry.is_object())
                continue;
            const QString title = titleText(entry);
            if (!title.isEmpty())
                choices.append({QString::fromStdString(category), title});
        }
    }
    return choices;
}

void VaultEntryChoices::sort(QList<VaultEntryRef>& choices)
{
    // stable_sort keeps the document order of entries that compare equal once lower-cased.
    std::stable_sort(choices.begin(), choices.end(), [](const VaultEntryRef& a, const VaultEntryRef& b) {
        const int byCategory = a.category.toLower().compare(b.category.toLower());
        if (byCategory != 0)
            return byCategory < 0;
        return a.title.toLower() < b.title.toLower();
    });
}

QList<VaultEntryRef> VaultEntryChoices::matching(const QList<VaultEntryRef>& choices, const QString& query)
{
    // Whitespace around the query is ignored, and the comparison is lower-cased on both sides.
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return choices;
    QList<VaultEntryRef> matches;
    for (const VaultEntryRef& choice : choices) {
        if (choice.category.toLower().contains(needle) || choice.title.toLower().contains(needle))
            matches.append(choice);
    }
    return matches;
}
