#include "core/vault/vault_document.h"

#include "key_value_store.h"
#include "core/vault/vault_text_reader.h"
#include "platform.h"

#include <string>

namespace {

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

// A JSON string exactly as nlohmann::json::dump() writes it with ensure_ascii off, the form of every
// other document of this app: quotation mark, backslash and the control characters escaped (the
// short forms where JSON has them, else \u00xx in lower case), everything else, non-ASCII
// included, as itself. Written straight into the text the store keeps: a vault of ten thousand
// entries would otherwise spend most of its save time building and releasing a JSON tree.
void appendJsonString(QString& text, QStringView value)
{
    static constexpr char16_t kHexDigits[] = u"0123456789abcdef";
    text.append(u'"');
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t character = value.at(i).unicode();
        if (character >= 0x20 && character != u'"' && character != u'\\')
            continue;
        text.append(value.mid(runStart, i - runStart));
        runStart = i + 1;
        switch (character) {
        case u'"':
            text.append(u"\\\""_s);
            break;
        case u'\\':
            text.append(u"\\\\"_s);
            break;
        case u'\b':
            text.append(u"\\b"_s);
            break;
        case u'\f':
            text.append(u"\\f"_s);
            break;
        case u'\n':
            text.append(u"\\n"_s);
            break;
        case u'\r':
            text.append(u"\\r"_s);
            break;
        case u'\t':
            text.append(u"\\t"_s);
            break;
        default:
            text.append(u"\\u00"_s);
            text.append(QChar(kHexDigits[character >> 4]));
            text.append(QChar(kHexDigits[character & 0xF]));
        }
    }
    text.append(value.mid(runStart));
    text.append(u'"');
}

std::optional<QString> storedText()
{
    return Platform::keyValueStore().string(VaultDocument::kStorageKey);
}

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
    const std::optional<QString> text = storedText();
    VaultDocument document = text ? fromText(*text) : VaultDocument();
    document.m_fromStore = true;
    return document;
}

VaultDocument VaultDocument::fromText(const QString& text)
{
    VaultDocument document;
    document.m_state = State::Readable;
    if (text.isEmpty())
        return document;

    std::optional<QList<VaultCategory>> categories = VaultTextReader(text).read();
    if (categories)
        document.m_categories = std::move(*categories);
    else
        document.m_state = State::Unreadable;
    return document;
}

VaultCategory* VaultDocument::category(QStringView name)
{
    for (VaultCategory& category : m_categories) {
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
    // A document made in memory or from a text has not seen the stored one, which must not be
    // replaced either when it cannot be read.
    if (m_state == State::Unreadable || (!m_fromStore && load().isUnreadable()))
        return false;
    Platform::keyValueStore().setString(kStorageKey, toText());
    m_state = State::Readable;
    m_fromStore = true;
    return true;
}

QString VaultDocument::toText() const
{
    qsizetype estimate = 2;
    for (const VaultCategory& category : m_categories) {
        estimate += category.name.size() + 6;
        for (const VaultEntry& entry : category.entries) {
            for (const VaultEntry::Member& member : entry.members())
                estimate += member.first.size() + member.second.size() + 6;
        }
    }

    QString text;
    text.reserve(estimate);
    text.append(u'{');
    for (qsizetype c = 0; c < m_categories.size(); ++c) {
        const VaultCategory& category = m_categories.at(c);
        if (c > 0)
            text.append(u',');
        appendJsonString(text, category.name);
        text.append(u":["_s);
        for (qsizetype e = 0; e < category.entries.size(); ++e) {
            if (e > 0)
                text.append(u',');
            text.append(u'{');
            const QList<VaultEntry::Member>& members = category.entries.at(e).members();
            for (qsizetype m = 0; m < members.size(); ++m) {
                if (m > 0)
                    text.append(u',');
                appendJsonString(text, members.at(m).first);
                text.append(u':');
                appendJsonString(text, members.at(m).second);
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
    const std::optional<QString> text = storedText();
    if (!text || text->isEmpty())
        return Json::object();
    Json parsed = Json::parse(text->toUtf8().toStdString(), nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    return parsed;
}
