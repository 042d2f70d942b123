#include "core/vault/vault_utf8_reader.h"

#include "core/text/json_string.h"
#include "core/vault/vault_text_reader.h"

#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>

namespace {

using UnorderedJson = nlohmann::json;

// Follows the parser's events down the three levels of the vault; any other event ends the read.
class VaultEvents : public nlohmann::json_sax<UnorderedJson>
{
public:
    QList<VaultCategory> categories;

    bool start_object(std::size_t) override
    {
        if (m_depth == 0 || m_depth == 2) {
            ++m_depth;
            return true;
        }
        return false;
    }

    bool key(string_t& name) override
    {
        if (m_depth == 1) {
            m_category = JsonString::textOf(QByteArrayView(name.data(), qsizetype(name.size())));
            return true;
        }
        m_memberName = m_builder.keep(JsonString::textOf(QByteArrayView(name.data(), qsizetype(name.size()))));
        return true;
    }

    bool string(string_t& value) override
    {
        if (m_depth != 3)
            return false;
        // Moved out of the parser, which allows it: a title of tens of megabytes is then held once.
        m_builder.addUtf8(m_memberName, std::move(value));
        return true;
    }

    bool end_object() override
    {
        if (m_depth == 3)
            m_entries.append(m_builder.take());
        --m_depth;
        return true;
    }

    bool start_array(std::size_t) override
    {
        if (m_depth != 1)
            return false;
        ++m_depth;
        return true;
    }

    bool end_array() override
    {
        const auto known = m_indexByName.constFind(m_category);
        if (known != m_indexByName.cend()) {
            categories[*known].entries = std::move(m_entries);
        } else {
            m_indexByName.insert(m_category, categories.size());
            categories.append(VaultCategory{m_category, std::move(m_entries)});
        }
        m_entries = {};
        --m_depth;
        return true;
    }

    bool null() override { return false; }
    bool boolean(bool) override { return false; }
    bool number_integer(number_integer_t) override { return false; }
    bool number_unsigned(number_unsigned_t) override { return false; }
    bool number_float(number_float_t, const string_t&) override { return false; }
    bool binary(binary_t&) override { return false; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // 1 in the vault's object, 2 in a category's array, 3 in an entry.
    int m_depth = 0;
    QString m_category;
    QList<VaultEntry> m_entries;
    QHash<QString, qsizetype> m_indexByName;
    VaultEntry::Builder m_builder;
    QStringView m_memberName;
};

} // namespace

namespace VaultUtf8Reader {

// The text reader reads what the store hands out, and the store hands out its bytes through
// QString::fromUtf8(): that drops one leading byte-order mark, before the reader drops another, and
// gives U+FFFD for what is not UTF-8, which a string takes as a character. A text written here is
// always UTF-8, so only a damaged one pays for reading it as that text.
std::optional<QList<VaultCategory>> read(QByteArrayView utf8)
{
    if (!utf8.isValidUtf8())
        return VaultTextReader(QString::fromUtf8(utf8)).read();
    // The JSON library ends its input at a NUL, where the text reader finds a character that has no
    // place in JSON: in a string as well as between its tokens.
    if (utf8.contains(char(0)))
        return std::nullopt;
    constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");
    if (utf8.startsWith(kByteOrderMark))
        utf8 = utf8.sliced(kByteOrderMark.size());
    VaultEvents events;
    if (!UnorderedJson::sax_parse(utf8.begin(), utf8.end(), &events))
        return std::nullopt;
    return std::move(events.categories);
}

} // namespace VaultUtf8Reader
