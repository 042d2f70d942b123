#pragma once

#include "core/storage/stored_document.h"
#include "core/totp/totp_item.h"

#include <QList>
#include <QString>

// The accounts document `vault_totp`: a JSON array of account objects, each as TotpItem::toMap
// writes it. This is the only code that parses or writes the stored text.
//
// A document is loaded, replaced in memory and saved whole. No document is saved over a stored one
// that cannot be read, so accounts this version cannot read are not lost to a write.
class TotpDocument
{
public:
    // Absent: no stored value. Readable: a JSON array; the empty text counts as an empty one.
    // Unreadable: not JSON, not an array, or a value stored as another type than text.
    using State = DocumentState;

    inline static const QString kStorageKey = QStringLiteral("vault_totp");

    // Absent and empty.
    TotpDocument() = default;

    // The stored document. Store failures throw PlatformError. It is read and parsed anew only when
    // the key moved on since this process last read or wrote it: 2,000 accounts take tens of
    // milliseconds to parse, and every change of the vault tab that could move a link reads them.
    static TotpDocument load();
    // The reading rule applied to a stored text.
    static TotpDocument fromText(const QString& text);

    State state() const { return m_stored.state(); }
    // The revision of the key this document was read at or last written as; 0 for one made in
    // memory.
    quint64 storedRevision() const { return m_stored.storedRevision(); }
    bool isUnreadable() const { return m_stored.isUnreadable(); }

    // The accounts in stored order. Elements that are not objects, and accounts without an id or
    // an encrypted secret, are left out (and so are dropped by the next save).
    const QList<TotpItem>& items() const { return m_stored.content(); }
    QList<TotpItem>& items() { return m_stored.content(); }

    // Stores the items as the whole document and answers true. When the stored document cannot be
    // read (as loaded, or as found now for a document made in memory), or is no longer the text
    // this one was read from, nothing is written and the answer is false. Store failures throw
    // PlatformError.
    [[nodiscard]] bool save();

    // Compact JSON array in list order, characters outside ASCII written as themselves.
    static QString toText(const QList<TotpItem>& items);

private:
    struct Format
    {
        using Content = QList<TotpItem>;
        static std::optional<Content> read(const QString& text);
        static QString write(const Content& items) { return toText(items); }
    };

    explicit TotpDocument(StoredDocument<Format> stored) : m_stored(std::move(stored)) {}

    StoredDocument<Format> m_stored;
};
