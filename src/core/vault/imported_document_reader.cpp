#include "core/vault/imported_document_reader.h"

#include "core/text/bounded_json.h"
#include "core/text/json_string.h"
#include "core/vault/vault_text_reader.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr char16_t kByteOrderMark = 0xFEFF;
const QString kApp = QStringLiteral("app");
const QString kData = QStringLiteral("data");
const QString kTotp = QStringLiteral("totp");

bool isJsonSpace(char16_t character)
{
    return character == u' ' || character == u'\t' || character == u'\n' || character == u'\r';
}

struct Member
{
    QString name;
    QStringView value;
};

// The members of the top-level object, each value as the text it spans. A value is delimited by
// its brackets and strings alone; whoever reads it checks it.
class TopLevelMembers
{
public:
    explicit TopLevelMembers(QStringView text) : m_text(text) {}

    std::optional<QList<Member>> read()
    {
        if (peek() == kByteOrderMark)
            ++m_position;
        skipSpace();
        QList<Member> members;
        if (!take(u'{'))
            return std::nullopt;
        skipSpace();
        if (!take(u'}')) {
            do {
                skipSpace();
                std::optional<QString> name = JsonString::read(m_text, m_position);
                skipSpace();
                if (!name || !take(u':'))
                    return std::nullopt;
                skipSpace();
                const qsizetype start = m_position;
                if (!skipValue())
                    return std::nullopt;
                members.append(Member{std::move(*name), m_text.sliced(start, m_position - start)});
                skipSpace();
            } while (take(u','));
            if (!take(u'}'))
                return std::nullopt;
        }
        skipSpace();
        if (m_position != m_text.size())
            return std::nullopt;
        return members;
    }

private:
    bool skipValue()
    {
        qsizetype depth = 0;
        while (m_position < m_text.size()) {
            const char16_t character = peek();
            if (depth == 0 && (character == u',' || character == u'}' || character == u']' || isJsonSpace(character)))
                return true;
            if (character == u'"') {
                if (!skipString())
                    return false;
                continue;
            }
            if (character == u'{' || character == u'[')
                ++depth;
            else if (character == u'}' || character == u']')
                --depth;
            ++m_position;
        }
        return false;
    }

    bool skipString()
    {
        ++m_position;
        while (m_position < m_text.size()) {
            const char16_t character = peek();
            if (character == u'"') {
                ++m_position;
                return true;
            }
            m_position += character == u'\\' ? 2 : 1;
        }
        return false;
    }

    void skipSpace()
    {
        while (m_position < m_text.size() && isJsonSpace(peek()))
            ++m_position;
    }

    char16_t peek() const { return m_position < m_text.size() ? m_text.at(m_position).unicode() : char16_t(0); }

    bool take(char16_t character)
    {
        if (m_position >= m_text.size() || peek() != character)
            return false;
        ++m_position;
        return true;
    }

    QStringView m_text;
    qsizetype m_position = 0;
};

qsizetype lastIndexOf(const QList<Member>& members, const QString& name)
{
    for (qsizetype i = members.size() - 1; i >= 0; --i) {
        if (members.at(i).name == name)
            return i;
    }
    return -1;
}

bool hasEnvelopeNames(const QList<VaultCategory>& categories)
{
    bool app = false;
    bool data = false;
    for (const VaultCategory& category : categories) {
        app |= category.name == kApp;
        data |= category.name == kData;
    }
    return app && data;
}

} // namespace

std::optional<ImportedDocumentReader::Document> ImportedDocumentReader::read(QStringView text)
{
    // The general reading goes through UTF-8, which replaces a lone surrogate; such a text is left
    // to it.
    if (!text.isValidUtf16())
        return std::nullopt;

    Document document;
    // A plain export is the categories object itself. A text that reads so but names both `app`
    // and `data` is an envelope whose data is no object, which the general reading refuses.
    if (std::optional<QList<VaultCategory>> categories = VaultTextReader(text).read()) {
        if (hasEnvelopeNames(*categories))
            return std::nullopt;
        document.categories = std::move(*categories);
        return document;
    }

    const std::optional<QList<Member>> members = TopLevelMembers(text).read();
    if (!members)
        return std::nullopt;
    const qsizetype app = lastIndexOf(*members, kApp);
    const qsizetype data = lastIndexOf(*members, kData);
    if (app < 0 || data < 0)
        return std::nullopt;
    const qsizetype totp = lastIndexOf(*members, kTotp);

    document.hasEnvelope = true;
    for (qsizetype i = 0; i < members->size(); ++i) {
        const QStringView value = members->at(i).value;
        if (i == data) {
            std::optional<QList<VaultCategory>> categories =
                value.startsWith(u'{') ? VaultTextReader(value).read() : std::nullopt;
            if (!categories)
                return std::nullopt;
            document.categories = std::move(*categories);
            continue;
        }
        Json parsed = BoundedJson::parse(value);
        if (parsed.is_discarded())
            return std::nullopt;
        if (i == app)
            document.app = std::move(parsed);
        else if (i == totp)
            document.totp = std::move(parsed);
    }
    return document;
}
