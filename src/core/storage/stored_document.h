#pragma once

#include "platform/key_value_store.h"
#include "platform/platform.h"

#include <QString>
#include <optional>
#include <utility>

// What the key-value store holds under a document's key, as every document of this app is read.
enum class DocumentState {
    // No stored value.
    Absent,
    // A text the document's reading accepts.
    Readable,
    // A text the reading refuses, or a value stored as another type than text.
    Unreadable,
};

// One document of the key-value store: a JSON text under one key, loaded, changed in memory and
// written whole. A document that is stored but cannot be read is never written over, so whatever
// it holds stays in the store until something can read it again.
//
// `Format` reads and writes the document's text:
//   using Content = ...;                                       default-constructed: nothing stored
//   static std::optional<Content> read(const QString& text);  none for a text it refuses
//   static QString write(const Content& content);             needed only by save()
//   static QByteArray writeUtf8(const Content& content);      optional: the same text, encoded
//                                                              without a UTF-16 copy of it whole
// A reading that throws passes its exception on to the caller of load() or fromText().
template <typename Format> class StoredDocument
{
public:
    using Content = typename Format::Content;

    // Absent, with the content of an empty document.
    StoredDocument() = default;

    // The document stored under `key`. Store failures throw PlatformError.
    static StoredDocument load(const QString& key)
    {
        StoredDocument document;
        const KeyValueStore::Revised stored = Platform::keyValueStore().revised(key);
        if (stored.value) {
            const QString* text = std::get_if<QString>(&*stored.value);
            if (text)
                document = fromText(*text);
            else
                document.m_state = DocumentState::Unreadable;
        }
        document.m_fromStore = true;
        document.m_storedRevision = stored.revision;
        return document;
    }

    // The reading applied to a text that is stored.
    static StoredDocument fromText(const QString& text)
    {
        StoredDocument document;
        std::optional<Content> content = Format::read(text);
        document.m_state = content ? DocumentState::Readable : DocumentState::Unreadable;
        if (content)
            document.m_content = std::move(*content);
        return document;
    }

    DocumentState state() const { return m_state; }
    bool isUnreadable() const { return m_state == DocumentState::Unreadable; }

    // The content read; that of an empty document unless readable.
    const Content& content() const { return m_content; }
    Content& content() { return m_content; }

    // The revision of the key this document was read at or last written as; 0 for one made in
    // memory.
    quint64 storedRevision() const { return m_storedRevision; }

    // Writes the content as the whole document under `key` in one transaction and answers true,
    // provided the key is still at the revision this document was read at or last wrote (compared
    // in the same transaction), so nothing another writer stored meanwhile is written over, even
    // the same text again. A document made in memory replaces any text the reading accepts. When
    // the stored document cannot be read or is no longer the one read, nothing is written and the
    // answer is false. Texts of other keys in `alongside` are written in the same transaction; when
    // one of them is no longer at its revision, nothing is written either and the answer is false.
    // Store failures throw PlatformError; the stored texts then stay the previous ones.
    [[nodiscard]] bool save(const QString& key, const QList<KeyValueStore::TextWrite>& alongside = {})
    {
        if (m_fromStore)
            return saveReplacing(key, m_storedRevision, alongside);
        // Nothing was read, so the one time the stored text is read is here: a document made in
        // memory is never written over one the reading refuses.
        const KeyValueStore::Revised stored = Platform::keyValueStore().revised(key);
        if (stored.value) {
            const QString* text = std::get_if<QString>(&*stored.value);
            if (!text || !Format::read(*text))
                return false;
        }
        return saveReplacing(key, stored.revision, alongside);
    }

    // As save(), for an owner that keeps what the store held itself: the content is written only
    // while the key is at revision `basedOn`.
    [[nodiscard]] bool saveReplacing(const QString& key, quint64 basedOn,
                                     const QList<KeyValueStore::TextWrite>& alongside = {})
    {
        if (m_state == DocumentState::Unreadable)
            return false;
        const QByteArray text = encoded();
        QList<KeyValueStore::TextWrite> writes{{key, text, basedOn}};
        writes.append(alongside);
        if (!Platform::keyValueStore().replaceTexts(writes))
            return false;
        m_state = DocumentState::Readable;
        m_fromStore = true;
        m_storedRevision = basedOn + 1;
        return true;
    }

private:
    QByteArray encoded() const
    {
        if constexpr (requires { Format::writeUtf8(m_content); })
            return Format::writeUtf8(m_content);
        else
            return Format::write(m_content).toUtf8();
    }

    DocumentState m_state = DocumentState::Absent;
    // Whether this document was read from the store or written to it, so that its state says what
    // the store holds.
    bool m_fromStore = false;
    quint64 m_storedRevision = 0;
    Content m_content{};
};
