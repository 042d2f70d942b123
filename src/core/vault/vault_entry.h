#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

// One entry of the vault: a flat object of texts whose member order is part of the stored form.
// Members this app does not know travel with the entry unchanged.
class VaultEntry
{
public:
    using Member = std::pair<QString, QString>;

    inline static const QString kTitle = QStringLiteral("title");
    // Encrypted text under the vault key, or the empty text for no password.
    inline static const QString kPassword = QStringLiteral("password");
    inline static const QString kDescription = QStringLiteral("description");
    inline static const QString kUpdatedTime = QStringLiteral("updatedTime");
    // The id of the linked authenticator account; only the authenticator store and the merge set it.
    inline static const QString kTotpId = QStringLiteral("totpId");

    VaultEntry() = default;
    VaultEntry(std::initializer_list<Member> members);

    bool contains(QStringView key) const;
    // The member's text; the empty text when the member is absent.
    QString value(QStringView key) const;
    // An existing member keeps its place; a new one is appended.
    void setValue(const QString& key, const QString& text);
    // Room for that many members, for a reader that expects them, so they are stored in one piece.
    void reserve(qsizetype members) { m_members.reserve(members); }
    // True when the member was there.
    bool remove(QStringView key);
    // Drops the authenticator fields that older versions kept inline in the entry. Whoever writes
    // or removes the link does this in the same write, so no entry keeps a second, stale secret.
    void removeInlineTotpFields();

    QString title() const { return value(kTitle); }
    QString password() const { return value(kPassword); }
    QString updatedTime() const { return value(kUpdatedTime); }
    QString totpId() const { return value(kTotpId); }

    const QList<Member>& members() const { return m_members; }

    // Names the entry while this process holds it, so that an operation finds its entry again after
    // a wait even when titles, passwords or positions changed meanwhile. Given by the vault
    // repository, never stored; 0 until then. Equal entries may have different uids.
    quint64 uid() const { return m_uid; }
    void setUid(quint64 uid) { m_uid = uid; }

    // None when a member value is not a JSON text; members keep their order, and a name that
    // occurs twice keeps its first place with its last value, as a JSON object read into a map.
    static std::optional<VaultEntry> fromJson(const nlohmann::ordered_json& object);

    friend bool operator==(const VaultEntry& left, const VaultEntry& right)
    {
        return left.m_members == right.m_members;
    }

private:
    QList<Member> m_members;
    quint64 m_uid = 0;
};
