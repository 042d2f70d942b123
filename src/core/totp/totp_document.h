#pragma once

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
    enum class State {
        // No stored value.
        Absent,
        // A JSON array; the empty text counts as an empty one.
        Readable,
        // Not JSON, or not an array.
        Unreadable,
    };

    inline static const QString kStorageKey = QStringLiteral("vault_totp");

    // The stored document. Store failures throw PlatformError.
    static TotpDocument load();
    // The reading rule applied to a stored text.
    static TotpDocument fromText(const QString& text);

    State state() const { return m_state; }
    bool isUnreadable() const { return m_state == State::Unreadable; }

    // The accounts in stored order. Elements that are not objects, and accounts without an id or
    // an encrypted secret, are left out (and so are dropped by the next save).
    const QList<TotpItem>& items() const { return m_items; }
    QList<TotpItem>& items() { return m_items; }

    // Stores the items as the whole document and answers true. When the stored document cannot be
    // read (as loaded, or as found now for a document made in memory), nothing is written and the
    // answer is false. Store failures throw PlatformError.
    bool save();

    // Compact JSON array in list order, characters outside ASCII written as themselves.
    static QString toText(const QList<TotpItem>& items);

private:
    State m_state = State::Absent;
    // Whether this document was read from the store or written to it, so that its state says what
    // the store holds.
    bool m_fromStore = false;
    QList<TotpItem> m_items;
};
