#include "core/vault/vault_text_reader.h"

#include "core/text/json_string.h"

#include <QHash>
#include <iterator>

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

bool isJsonSpace(char16_t character)
{
    return character == u' ' || character == u'\t' || character == u'\n' || character == u'\r';
}

// Every entry repeats the same few member names; sharing one string for each saves an allocation
// per member.
const QString* const kKnownMemberNames[] = {&VaultEntry::kTitle, &VaultEntry::kPassword, &VaultEntry::kDescription,
                                            &VaultEntry::kUpdatedTime, &VaultEntry::kTotpId};
constexpr qsizetype kUsualMemberCount = 4;

// The known name that `text` holds at `position` as a string without escapes, which the reader
// then takes without reading it into a string of its own.
const QString* knownMemberNameAt(QStringView text, qsizetype position)
{
    const QStringView rest = text.sliced(position);
    for (const QString* known : kKnownMemberNames) {
        if (rest.size() > known->size() + 1 && rest.at(0) == u'"' && rest.at(known->size() + 1) == u'"' &&
            rest.sliced(1, known->size()) == *known)
            return known;
    }
    return nullptr;
}

} // namespace

std::optional<QList<VaultCategory>> VaultTextReader::read()
{
    if (peek() == kByteOrderMark)
        ++m_position;
    QList<VaultCategory> categories;
    skipSpace();
    if (!readCategories(categories))
        return std::nullopt;
    skipSpace();
    if (!atEnd())
        return std::nullopt;
    return categories;
}

bool VaultTextReader::readCategories(QList<VaultCategory>& categories)
{
    QHash<QString, qsizetype> indexByName;
    return readSequence(u'{', u'}', [&] {
        std::optional<QString> name = readMemberName();
        QList<VaultEntry> entries;
        if (!name || !readEntries(entries))
            return false;
        const auto known = indexByName.constFind(*name);
        if (known != indexByName.cend()) {
            categories[*known].entries = std::move(entries);
        } else {
            indexByName.insert(*name, categories.size());
            categories.append(VaultCategory{std::move(*name), std::move(entries)});
        }
        return true;
    });
}

bool VaultTextReader::readEntries(QList<VaultEntry>& entries)
{
    return readSequence(u'[', u']', [&] {
        VaultEntry entry;
        if (!readEntry(entry))
            return false;
        entries.append(std::move(entry));
        return true;
    });
}

bool VaultTextReader::readEntry(VaultEntry& entry)
{
    // Title, password, description and time: room for a fifth, in every entry of a large vault,
    // would be half a megabyte that the first frame waits for the system to hand over.
    entry.reserve(kUsualMemberCount);
    return readSequence(u'{', u'}', [&] {
        std::optional<QString> name = readEntryMemberName();
        const std::optional<QString> value = name ? readString() : std::nullopt;
        if (!value)
            return false;
        entry.setValue(*name, *value);
        return true;
    });
}

template <typename ReadElement>
bool VaultTextReader::readSequence(char16_t open, char16_t close, ReadElement readElement)
{
    if (!take(open))
        return false;
    skipSpace();
    if (take(close))
        return true;
    do {
        skipSpace();
        if (!readElement())
            return false;
        skipSpace();
    } while (take(u','));
    return take(close);
}

std::optional<QString> VaultTextReader::readMemberName()
{
    std::optional<QString> name = readString();
    skipSpace();
    if (!name || !take(u':'))
        return std::nullopt;
    skipSpace();
    return name;
}

std::optional<QString> VaultTextReader::readEntryMemberName()
{
    if (const QString* known = knownMemberNameAt(m_text, m_position)) {
        m_position += known->size() + 2;
        skipSpace();
        if (!take(u':'))
            return std::nullopt;
        skipSpace();
        return *known;
    }
    return readMemberName();
}

std::optional<QString> VaultTextReader::readString()
{
    return JsonString::read(m_text, m_position);
}

void VaultTextReader::skipSpace()
{
    while (!atEnd() && isJsonSpace(peek()))
        ++m_position;
}

bool VaultTextReader::take(char16_t character)
{
    if (peek() != character || atEnd())
        return false;
    ++m_position;
    return true;
}
