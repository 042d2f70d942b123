#pragma once

#include "core/storage/stored_document.h"
#include "core/vault/vault_entry.h"

#include <QByteArray>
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
    // Absent: no stored value. Readable: the empty text (an empty vault) or a vault. Unreadable: not
    // JSON, not an object, a category that is not an array, an entry that is not an object, a
    // member value that is not a text, or a value stored as another type than text.
    using State = DocumentState;

    inline static const QString kStorageKey = QStringLiteral("vault_categories");

    // Absent and empty.
    VaultDocument() = default;

    // The stored document. Store failures throw PlatformError.
    static VaultDocument load();
    // The reading rule applied to a text that is stored (`Readable` or `Unreadable`).
    static VaultDocument fromText(const QString& text);

    State state() const { return m_stored.state(); }
    bool isUnreadable() const { return m_stored.isUnreadable(); }

    // Empty unless readable.
    const QList<VaultCategory>& categories() const { return m_stored.content(); }
    QList<VaultCategory>& categories() { return m_stored.content(); }
    // The category of that name, or null.
    VaultCategory* category(QStringView name);
    const VaultCategory* category(QStringView name) const;

    // The revision of the vault's key this document was read at or last written as; 0 for one
    // made in memory.
    quint64 storedRevision() const { return m_stored.storedRevision(); }

    // Stores the categories as the whole document in one write and answers true. When the stored
    // document cannot be read (as loaded, or as found now for a document made in memory), or the
    // key moved on from the revision this one was read at, nothing is written and the answer is
    // false. The texts in `alongside` are written in the same transaction; one whose key moved on
    // from its revision also writes nothing and answers false.
    // Store failures throw PlatformError; the stored texts then stay the previous ones.
    [[nodiscard]] bool save(const QList<KeyValueStore::TextWrite>& alongside = {});
    // As save(), for the owner of the vault, which keeps what the store held itself: written only
    // while the vault's key is at revision `basedOn`, checked in the same transaction.
    [[nodiscard]] bool saveReplacing(quint64 basedOn, const QList<KeyValueStore::TextWrite>& alongside = {});

    // Compact JSON: no whitespace, characters outside ASCII written as themselves, categories,
    // entries and members in their order.
    QString toText() const;
    // The same text in UTF-8, the form the store keeps, made without holding it in UTF-16.
    QByteArray toUtf8Text() const;

    // The stored document as JSON, member for member, for sending it on: the empty object when
    // nothing or the empty text is stored, none when what is stored is not a JSON object. Member values
    // are not examined. Store failures throw PlatformError.
    static std::optional<nlohmann::ordered_json> loadJsonObject();

private:
    struct Format
    {
        using Content = QList<VaultCategory>;
        static std::optional<Content> read(const QString& text);
        static QString write(const Content& categories);
        static QByteArray writeUtf8(const Content& categories);
    };

    explicit VaultDocument(StoredDocument<Format> stored) : m_stored(std::move(stored)) {}

    StoredDocument<Format> m_stored;
};
