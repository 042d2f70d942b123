#pragma once

#include "core/vault/vault_document.h"

#include <QList>
#include <QStringView>
#include <optional>

// Reads the stored vault text, as kept in UTF-16, into categories. It accepts exactly the JSON
// texts whose top level is an object of arrays of objects of strings, and rejects the rest at the
// first character that cannot belong to such a text. The vault is read on every load of the vault
// and quick-search views; going through a general JSON tree and UTF-8 would cost several times as
// much for a large vault.
//
// JSON as RFC 8259 defines it: whitespace is space, tab, line feed and carriage return; strings
// hold no raw control characters; escapes are the JSON ones, with \u surrogates in pairs. A leading
// byte-order mark is skipped, as the app's JSON library does. A name that occurs twice keeps its
// first place and takes its last value, as in any JSON map; the value it drops must have the form
// too, so a text with a damaged earlier value is refused rather than read as if it were whole.
class VaultTextReader
{
public:
    explicit VaultTextReader(QStringView text) : m_text(text) {}

    // None when the text is not JSON or not of that form.
    std::optional<QList<VaultCategory>> read();

private:
    bool readCategories(QList<VaultCategory>& categories);
    bool readEntries(QList<VaultEntry>& entries);
    bool readEntry(VaultEntry::Builder& builder);
    // An object or array from `open` to `close`: its elements, each read by `readElement`, apart
    // by commas.
    template <typename ReadElement> bool readSequence(char16_t open, char16_t close, ReadElement readElement);
    // A member's name and the colon after it.
    std::optional<QString> readMemberName();
    // A string of an entry, as a view of the text or of a copy that `builder` keeps until the
    // entry is made.
    std::optional<QStringView> readEntryString(VaultEntry::Builder& builder);
    // Consumes the colon after a member's name and the space around it.
    bool takeColon();

    void skipSpace();
    bool atEnd() const { return m_position >= m_text.size(); }
    char16_t peek() const { return atEnd() ? char16_t(0) : m_text.at(m_position).unicode(); }
    // Consumes `character` when it is next.
    bool take(char16_t character);

    QStringView m_text;
    qsizetype m_position = 0;
};
