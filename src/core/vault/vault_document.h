#pragma once

#include "core/vault/vault_entry.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <nlohmann/json.hpp>
#include <optional>

// One category of the vault with its entries in stored order. A category may hold no entries.
struct VaultCategory
{
    QString name;
    QList<VaultEntry> entries;

    // The FIRST entry whose title (an absent title counts as the empty text) equals `title`
    // exactly, or -1. This is how an authenticator link finds its entry.
    qsizetype indexOfTitle(QStringView title) const;

    friend bool operator==(const VaultCategory&, const VaultCategory&) = default;
};

// The vault document `vault_categories`: one JSON object from category name to an array of entry
// objects whose members are all texts, member order being display order. This is the only code
// that parses or writes the stored text.
//
// A document is loaded, changed in memory and saved whole. No document is saved over a stored one
// that cannot be read: whatever that holds stays in the store until something can read it again.
class VaultDocument
{
public:
    enum class State {
        // No stored value.
        Absent,
        // A readable text; the empty text is a readable, empty vault.
        Readable,
        // Not JSON, not an object, a category that is not an array, an entry that is not an object
        // or a member value that is not a text.
        Unreadable,
    };

    inline static const QString kStorageKey = QStringLiteral("vault_categories");

    // Absent and empty.
    VaultDocument() = default;

    // The stored document. Store failures throw PlatformError.
    static VaultDocument load();
    // The reading rule applied to a text that is stored (`Readable` or `Unreadable`).
    static VaultDocument fromText(const QString& text);

    State state() const { return m_state; }
    bool isUnreadable() const { return m_state == State::Unreadable; }

    // Empty unless readable.
    const QList<VaultCategory>& categories() const { return m_categories; }
    QList<VaultCategory>& categories() { return m_categories; }
    // The category of that name, or null.
    VaultCategory* category(QStringView name);
    const VaultCategory* category(QStringView name) const;

    // Stores the categories as the whole document in one write and answers true. When the stored
    // document cannot be read (as loaded, or as found now for a document made in memory), nothing
    // is written and the answer is false. Store failures throw PlatformError; the stored text then
    // stays the previous one.
    bool save();

    // Compact JSON: no whitespace, characters outside ASCII written as themselves, categories,
    // entries and members in their order.
    QString toText() const;

    // The stored document as JSON, member for member, for sending it on: the empty object when
    // nothing or the empty text is stored, none when the text is not a JSON object. Member values
    // are not examined. Store failures throw PlatformError.
    static std::optional<nlohmann::ordered_json> loadJsonObject();

private:
    State m_state = State::Absent;
    // Whether this document was read from the store or written to it, so that its state says what
    // the store holds.
    bool m_fromStore = false;
    QList<VaultCategory> m_categories;
};
