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
        if (const std::optional<KeyValueStore::Value> value = Platform::keyValueStore().value(key)) {
            const QString* text = std::get_if<QString>(&*value);
            if (text)
                document = fromText(*text);
            else
                document.m_state = DocumentState::Unreadable;
        }
        document.m_fromStore = true;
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

    // Writes the content as the whole document under `key` in one store operation and answers true.
    // When the stored document cannot be read (as loaded, or as found now for a document that was
    // not loaded from the store), nothing is written and the answer is false. Texts of other keys in
    // `alongside` are written in the same transaction; when one of their preconditions disagrees,
    // nothing is written either and the answer is false. Store failures throw PlatformError; the
    // stored texts then stay the previous ones.
    [[nodiscard]] bool save(const QString& key, const QList<KeyValueStore::TextWrite>& alongside = {})
    {
        if (m_state == DocumentState::Unreadable || (!m_fromStore && load(key).isUnreadable()))
            return false;
        if (alongside.isEmpty()) {
            Platform::keyValueStore().setString(key, Format::write(m_content));
        } else {
            const QByteArray text = Format::write(m_content).toUtf8();
            QList<KeyValueStore::TextWrite> writes{{key, text}};
            writes.append(alongside);
            if (!Platform::keyValueStore().replaceTexts(writes))
                return false;
        }
        m_state = DocumentState::Readable;
        m_fromStore = true;
        return true;
    }

private:
    DocumentState m_state = DocumentState::Absent;
    // Whether this document was read from the store or written to it, so that its state says what
    // the store holds.
    bool m_fromStore = false;
    Content m_content{};
};
