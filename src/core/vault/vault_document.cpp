#include "core/vault/vault_document.h"

#include "core/text/json_string.h"
#include "core/text/large_text.h"
#include "core/vault/vault_text_reader.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"

#include <QStringEncoder>
#include <algorithm>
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

bool VaultDocument::save(const QList<KeyValueStore::TextWrite>& alongside)
{
    return m_stored.save(kStorageKey, alongside);
}

bool VaultDocument::saveReplacing(quint64 basedOn, const QList<KeyValueStore::TextWrite>& alongside)
{
    return m_stored.saveReplacing(kStorageKey, basedOn, alongside);
}

QString VaultDocument::toText() const
{
    return Format::write(m_stored.content());
}

namespace {

// The length of the document's text before escapes: the braces of the object and per category its
// quotation marks, colon, brackets and separator; per entry its braces and separator, per member
// four quotation marks, a colon and a separator. Room for escapes is added: a line break or
// quotation mark in one character of every sixty-four is more than vaults hold; more than that
// grows the buffer once.
qsizetype expectedLength(const QList<VaultCategory>& categories)
{
    qsizetype size = 2;
    for (const VaultCategory& category : categories) {
        size += category.name.size() + 6;
        for (const VaultEntry& entry : category.entries) {
            size += 3;
            for (const VaultEntry::MemberView& member : entry.memberViews())
                size += member.name.size() + member.value.size() + 6;
        }
    }
    return size + size / 64;
}

// What comes before a category's entries: its separator, name and opening bracket.
void appendCategoryHead(QString& text, qsizetype index, const VaultCategory& category)
{
    if (index > 0)
        text.append(u',');
    JsonString::append(text, category.name);
    text.append(u":[");
}

// The entry with its separator, each value written by `appendValue(text, value)`.
template <typename AppendValue>
void appendEntry(QString& text, qsizetype index, const VaultEntry& entry, AppendValue appendValue)
{
    if (index > 0)
        text.append(u',');
    text.append(u'{');
    const QVarLengthArray<VaultEntry::MemberView, 8> members = entry.memberViews();
    for (qsizetype m = 0; m < members.size(); ++m) {
        if (m > 0)
            text.append(u',');
        JsonString::append(text, members.at(m).name);
        text.append(u':');
        appendValue(text, members.at(m).value);
    }
    text.append(u'}');
}

void appendEntry(QString& text, qsizetype index, const VaultEntry& entry)
{
    appendEntry(text, index, entry, [](QString& into, QAnyStringView value) { JsonString::append(into, value); });
}

// The bytes the encoder below writes for `text`: as UTF-8, with U+FFFD in three bytes for each
// surrogate that is not half of a pair, as entries may hold them.
qsizetype encodedSize(QStringView text)
{
    qsizetype size = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            size += 1;
        } else if (unit < 0x800) {
            size += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            size += 4;
            ++i;
        } else {
            size += 3;
        }
    }
    return size;
}

// UTF-8 appended to one buffer of about the final size. Each text is encoded on its own, so that
// a surrogate at its end is never held back for the next one and its room is its own.
class Utf8Text
{
public:
    explicit Utf8Text(qsizetype expectedSize) { m_bytes.reserve(expectedSize); }

    void append(QStringView text)
    {
        qsizetype room = m_encoder.requiredSpace(text.size());
        if (m_bytes.capacity() - m_bytes.size() < room) {
            // The worst case of three bytes a character overstates most texts: near the end of the
            // expected size it would grow a buffer of tens of megabytes for nothing.
            room = encodedSize(text);
            makeRoom(room);
        }
        const qsizetype used = m_bytes.size();
        m_bytes.resize(used + room);
        char* end = m_encoder.appendToBuffer(m_bytes.data() + used, text);
        m_bytes.resize(end - m_bytes.constData());
    }

    // A JSON string of well-formed UTF-8 that holds nothing to escape, as its bytes.
    void appendQuoted(QByteArrayView text)
    {
        makeRoom(text.size() + 2);
        m_bytes.append('"').append(text).append('"');
    }

    QByteArray take() { return std::move(m_bytes); }

private:
    // Grows the buffer by an eighth at least, so that texts beyond the expected size grow it rarely.
    void makeRoom(qsizetype room)
    {
        if (m_bytes.capacity() - m_bytes.size() < room)
            m_bytes.reserve(m_bytes.size() + std::max(room, m_bytes.capacity() / 8));
    }

    QByteArray m_bytes;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

// The text's bytes when it is in UTF-8 and JSON holds it as itself: no quotation mark, backslash or
// control character.
std::optional<QByteArrayView> plainUtf8(QAnyStringView text)
{
    std::optional<QByteArrayView> plain;
    text.visit([&](auto view) {
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>) {
            const QByteArrayView bytes(view.data(), view.size());
            if (std::none_of(bytes.begin(), bytes.end(),
                             [](char byte) { return uchar(byte) < 0x20 || byte == '"' || byte == '\\'; }))
                plain = bytes;
        }
    });
    return plain;
}

// An entry through the small text, but for its values in UTF-8 with nothing to escape (titles and
// passwords as a rule), which go in as their bytes: an imported title of tens of megabytes would
// take twice its size in UTF-16 on the way. The bytes are the ones the small text would give.
void appendEntry(Utf8Text& utf8, QString& piece, qsizetype index, const VaultEntry& entry)
{
    piece.resize(0);
    appendEntry(piece, index, entry, [&utf8](QString& into, QAnyStringView value) {
        const std::optional<QByteArrayView> plain = plainUtf8(value);
        if (!plain) {
            JsonString::append(into, value);
            return;
        }
        utf8.append(into);
        into.resize(0);
        utf8.appendQuoted(*plain);
    });
    utf8.append(piece);
}

} // namespace

// Written straight into the text the store keeps: a vault of ten thousand entries would otherwise
// spend most of its save time building and releasing a JSON tree. The buffer is sized from the
// lengths alone, so that the texts of the entries are read once: a save of a large vault waits on
// memory, not on the escaping.
QString VaultDocument::Format::write(const QList<VaultCategory>& categories)
{
    QString text = LargeText::withCapacity(expectedLength(categories));
    text.append(u'{');
    for (qsizetype c = 0; c < categories.size(); ++c) {
        const VaultCategory& category = categories.at(c);
        appendCategoryHead(text, c, category);
        for (qsizetype e = 0; e < category.entries.size(); ++e)
            appendEntry(text, e, category.entries.at(e));
        text.append(u']');
    }
    text.append(u'}');
    return text;
}

QByteArray VaultDocument::toUtf8Text() const
{
    return Format::writeUtf8(m_stored.content());
}

// An entry at a time through a small text, so that the document is never held in UTF-16 whole.
QByteArray VaultDocument::Format::writeUtf8(const QList<VaultCategory>& categories)
{
    Utf8Text utf8(expectedLength(categories));
    QString piece;
    utf8.append(u"{");
    for (qsizetype c = 0; c < categories.size(); ++c) {
        const VaultCategory& category = categories.at(c);
        piece.resize(0);
        appendCategoryHead(piece, c, category);
        utf8.append(piece);
        for (qsizetype e = 0; e < category.entries.size(); ++e)
            appendEntry(utf8, piece, e, category.entries.at(e));
        utf8.append(u"]");
    }
    utf8.append(u"}");
    return utf8.take();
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
