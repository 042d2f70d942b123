#include "core/vault/vault_document.h"

#include "core/text/json_string.h"
#include "core/text/large_text.h"
#include "core/vault/vault_text_reader.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"

#include <string>

namespace {

using Json = nlohmann::ordered_json;

} // namespace

qsizetype VaultCategory::indexOfTitle(QStringView title) const
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).title() == title)
            return i;
    }
    return -1;
}

VaultDocument VaultDocument::load()
{
    return VaultDocument(StoredDocument<Format>::load(kStorageKey));
}

VaultDocument VaultDocument::fromText(const QString& text)
{
    return VaultDocument(StoredDocument<Format>::fromText(text));
}

std::optional<QList<VaultCategory>> VaultDocument::Format::read(const QString& text)
{
    if (text.isEmpty())
        return QList<VaultCategory>();
    return VaultTextReader(text).read();
}

VaultCategory* VaultDocument::category(QStringView name)
{
    for (VaultCategory& category : categories()) {
        if (category.name == name)
            return &category;
    }
    return nullptr;
}

const VaultCategory* VaultDocument::category(QStringView name) const
{
    return const_cast<VaultDocument*>(this)->category(name);
}

bool VaultDocument::save()
{
    return m_stored.save(kStorageKey);
}

QString VaultDocument::toText() const
{
    return Format::write(m_stored.content());
}

// Written straight into the text the store keeps: a vault of ten thousand entries would otherwise
// spend most of its save time building and releasing a JSON tree. The buffer is sized from the
// lengths alone, so that the texts of the entries are read once: a save of a large vault waits on
// memory, not on the escaping.
QString VaultDocument::Format::write(const QList<VaultCategory>& categories)
{
    // The braces of the object and per category its quotation marks, colon, brackets and
    // separator; per entry its braces and separator, per member four quotation marks, a colon and
    // a separator.
    qsizetype size = 2;
    for (const VaultCategory& category : categories) {
        size += category.name.size() + 6;
        for (const VaultEntry& entry : category.entries) {
            size += 3;
            for (const VaultEntry::MemberView& member : entry.memberViews())
                size += member.name.size() + member.value.size() + 6;
        }
    }
    // Room for escapes: a line break or quotation mark in one character of every sixty-four is
    // more than vaults hold; more than that grows the buffer once.
    size += size / 64;

    QString text = LargeText::withCapacity(size);
    text.append(u'{');
    for (qsizetype c = 0; c < categories.size(); ++c) {
        const VaultCategory& category = categories.at(c);
        if (c > 0)
            text.append(u',');
        JsonString::append(text, category.name);
        text.append(u":[");
        for (qsizetype e = 0; e < category.entries.size(); ++e) {
            if (e > 0)
                text.append(u',');
            text.append(u'{');
            const QVarLengthArray<VaultEntry::MemberView, 8> members = category.entries.at(e).memberViews();
            for (qsizetype m = 0; m < members.size(); ++m) {
                if (m > 0)
                    text.append(u',');
                JsonString::append(text, members.at(m).name);
                text.append(u':');
                JsonString::append(text, members.at(m).value);
            }
            text.append(u'}');
        }
        text.append(u']');
    }
    text.append(u'}');
    return text;
}

std::optional<nlohmann::ordered_json> VaultDocument::loadJsonObject()
{
    const std::optional<KeyValueStore::Value> value = Platform::keyValueStore().value(kStorageKey);
    if (!value)
        return Json::object();
    const QString* text = std::get_if<QString>(&*value);
    if (!text)
        return std::nullopt;
    if (text->isEmpty())
        return Json::object();
    Json parsed = Json::parse(text->toUtf8().toStdString(), nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    return parsed;
}
