#pragma once

#include <QAnyStringView>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <deque>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

// One entry of the vault: a flat object of texts whose member order is part of the stored form.
// Members this app does not know travel with the entry unchanged.
//
// An import holds hundreds of thousands of entries, and a string, a list and the allocator's
// overhead for each member would make the vault several times the size of its file. So an entry
// keeps its members in one block: in order, each as a code for a name the app knows or else the
// name itself, then the value, with their lengths. The texts are in UTF-8, or in UTF-16 for an
// entry holding a text that UTF-8 cannot carry exactly (a lone surrogate). Copies share the block;
// a change writes a new one.
class VaultEntry
{
public:
    using Member = std::pair<QString, QString>;
    class Builder;

    inline static const QString kTitle = QStringLiteral("title");
    // Encrypted text under the vault key, or the empty text for no password.
    inline static const QString kPassword = QStringLiteral("password");
    inline static const QString kDescription = QStringLiteral("description");
    inline static const QString kUpdatedTime = QStringLiteral("updatedTime");
    // The id of the linked authenticator account; only the authenticator store and the merge set it.
    inline static const QString kTotpId = QStringLiteral("totpId");

    VaultEntry() = default;
    VaultEntry(std::initializer_list<Member> members);
    VaultEntry(const VaultEntry& other) noexcept;
    VaultEntry(VaultEntry&& other) noexcept;
    VaultEntry& operator=(const VaultEntry& other) noexcept;
    VaultEntry& operator=(VaultEntry&& other) noexcept;
    ~VaultEntry();

    bool contains(QStringView key) const;
    // The member's text; the empty text when the member is absent.
    QString value(QStringView key) const;
    // The member's text, or none when the member is absent.
    std::optional<QString> find(QStringView key) const;
    // The member's text as the entry holds it, null when the member is absent: for comparing
    // without a copy. Valid while the entry is unchanged.
    QAnyStringView view(QStringView key) const;
    // The member's first `length` UTF-16 units (one fewer rather than half a surrogate pair), as
    // value() would give them; reads no more of a long text than that needs.
    QString valuePrefix(QStringView key, qsizetype length) const;
    // An existing member keeps its place; a new one is appended.
    void setValue(QStringView key, QStringView text);
    // True when the member was there.
    bool remove(QStringView key);
    // Drops the authenticator fields that older versions kept inline in the entry. Whoever writes
    // or removes the link does this in the same write, so no entry keeps a second, stale secret.
    void removeInlineTotpFields();

    QString title() const { return value(kTitle); }
    QString password() const { return value(kPassword); }
    QString updatedTime() const { return value(kUpdatedTime); }
    QString totpId() const { return value(kTotpId); }

    // The members in order, made afresh on each call.
    QList<Member> members() const;
    // A member as the entry holds it, in UTF-8 or UTF-16, for one who reads every member: the views
    // need no copy and stay valid while the entry is unchanged.
    struct MemberView
    {
        QAnyStringView name;
        QAnyStringView value;
    };
    QVarLengthArray<MemberView, 8> memberViews() const;
    // The title and the description as the entry holds them, null where absent, found in one walk:
    // what a search reads of every entry at each keystroke. Valid while the entry is unchanged.
    std::pair<QAnyStringView, QAnyStringView> titleAndDescriptionViews() const;

    // Names the entry while this process holds it, so that an operation finds its entry again after
    // a wait even when titles, passwords or positions changed meanwhile. Given by the vault
    // repository, never stored; 0 until then. Equal entries may have different uids.
    quint64 uid() const { return m_uid; }
    void setUid(quint64 uid) { m_uid = uid; }

    // None when a member value is not a JSON text; members keep their order, and a name that
    // occurs twice keeps its first place with its last value, as a JSON object read into a map.
    static std::optional<VaultEntry> fromJson(const nlohmann::ordered_json& object);

    // The members alone, not the uid.
    friend bool operator==(const VaultEntry& left, const VaultEntry& right);

private:
    struct Block;
    // Reads and writes the members of a block.
    struct Codec;
    // A name or value in a block, or one given to a builder: UTF-16 units when wide, else UTF-8.
    struct Text
    {
        const void* data = nullptr;
        qsizetype size = 0;
        bool wide = true;
    };
    // A member as a block holds it: its name's code, and for a name without a code the name.
    struct Stored
    {
        quint8 code = 0;
        Text name;
        Text value;
    };

    // Calls `visit` with each member in order until it answers false.
    template <typename Visit> void visitMembers(Visit visit) const;
    // Writes the entry anew without the members `dropped` answers true for; false, and the entry
    // unchanged, when there is none.
    template <typename Dropped> bool removeMembers(Dropped dropped);
    void replaceMembers(Builder& builder);
    std::optional<Text> findText(QStringView key) const;

    Block* m_block = nullptr;
    quint64 m_uid = 0;
};

Q_DECLARE_TYPEINFO(VaultEntry, Q_RELOCATABLE_TYPE);

// Makes an entry from its members in one allocation, as readers add them one by one. The texts are
// read only when take() writes the entry, so a view given to add() must stay valid until then.
class VaultEntry::Builder
{
public:
    // A name added before keeps its first place and takes this value, as in a JSON map.
    void add(QStringView name, QStringView value);
    // The same for a value in well-formed UTF-8, as the JSON library hands it over: its bytes are
    // kept as they are until take(), never held as UTF-16 on the way.
    void addUtf8(QStringView name, std::string value);
    // Keeps `text` until take(), for a member whose text was made only to be added; the view is of
    // the kept text.
    QStringView keep(QString text);
    // The entry of the members added since the last take(); the builder is empty again.
    VaultEntry take();

private:
    friend class VaultEntry;

    void add(QStringView name, Text value);

    QVarLengthArray<Stored, 8> m_members;
    QList<QString> m_kept;
    // A deque, which never moves what it holds: a short string's bytes live inside it.
    std::deque<std::string> m_keptUtf8;
};
