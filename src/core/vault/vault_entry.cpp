#include "core/vault/vault_entry.h"

#include "core/text/json_string.h"

#include <algorithm>
#include <array>

namespace {

const std::array<QString, 4> kInlineTotpFields = {QStringLiteral("totpSecret"), QStringLiteral("totpAlgorithm"),
                                                  QStringLiteral("totpDigits"), QStringLiteral("totpPeriod")};

} // namespace

VaultEntry::VaultEntry(std::initializer_list<Member> members)
{
    for (const Member& member : members)
        setValue(member.first, member.second);
}

bool VaultEntry::contains(QStringView key) const
{
    return std::any_of(m_members.cbegin(), m_members.cend(), [&](const Member& member) { return member.first == key; });
}

QString VaultEntry::value(QStringView key) const
{
    for (const Member& member : m_members) {
        if (member.first == key)
            return member.second;
    }
    return QString();
}

void VaultEntry::setValue(const QString& key, const QString& text)
{
    for (Member& member : m_members) {
        if (member.first == key) {
            member.second = text;
            return;
        }
    }
    m_members.append(Member(key, text));
}

bool VaultEntry::remove(QStringView key)
{
    return m_members.removeIf([&](const Member& member) { return member.first == key; }) > 0;
}

void VaultEntry::removeInlineTotpFields()
{
    for (const QString& field : kInlineTotpFields)
        remove(field);
}

std::optional<VaultEntry> VaultEntry::fromJson(const nlohmann::ordered_json& object)
{
    if (!object.is_object())
        return std::nullopt;
    VaultEntry entry;
    for (const auto& [key, value] : object.items()) {
        if (!value.is_string())
            return std::nullopt;
        entry.setValue(JsonString::textOf(key), JsonString::textOf(value.get_ref<const std::string&>()));
    }
    return entry;
}
