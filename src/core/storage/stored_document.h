#pragma once

#include "core/storage/text_digest.h"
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
            if (text) {
                document = fromText(*text);
                document.m_storedText = TextDigest::of(*text);
            } else {
                document.m_state = DocumentState::Unreadable;
            }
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

    // Writes the content as the whole document under `key` in one transaction and answers true,
    // provided the key still holds the text this document was read from or last wrote (compared by
    // digest, in the same transaction), so nothing another writer stored meanwhile is written over.
    // A document made in memory replaces any text the reading accepts. When the stored document
    // cannot be read (as loaded, or as found in the transaction) or is no longer the one read,
    // nothing is written and the answer is false. Texts of other keys in `alongside` are written in
    // the same transaction; when one of their preconditions disagrees, nothing is written either and
    // the answer is false. Store failures throw PlatformError; the stored texts then stay the
    // previous ones.
    [[nodiscard]] bool save(const QString& key, const QList<KeyValueStore::TextWrite>& alongside = {})
    {
        return saveReplacing(key, replaced(), alongside);
    }

    // As save(), for an owner that keeps what the store held itself: the content is written only
    // when `basis` accepts what the key holds now, read in the same transaction.
    [[nodiscard]] bool saveReplacing(const QString& key, const KeyValueStore::Precondition& basis,
                                     const QList<KeyValueStore::TextWrite>& alongside = {})
    {
        if (m_state == DocumentState::Unreadable)
            return false;
        const QByteArray text = Format::write(m_content).toUtf8();
        QList<KeyValueStore::TextWrite> writes{{key, text, basis}};
        writes.append(alongside);
        if (!Platform::keyValueStore().replaceTexts(writes))
            return false;
        m_state = DocumentState::Readable;
        m_fromStore = true;
        m_storedText = TextDigest::ofUtf8(text);
        return true;
    }

private:
    // What a save may replace: the text this document was read from or wrote, or, for one made in
    // memory, anything but a text the reading refuses.
    KeyValueStore::Precondition replaced() const
    {
        if (m_fromStore) {
            return [read = m_storedText](const std::optional<KeyValueStore::Value>& stored) {
                if (!stored)
                    return !read;
                const QString* text = std::get_if<QString>(&*stored);
                return text && read && TextDigest::of(*text) == *read;
            };
        }
        return [](const std::optional<KeyValueStore::Value>& stored) {
            if (!stored)
                return true;
            const QString* text = std::get_if<QString>(&*stored);
            return text && Format::read(*text).has_value();
        };
    }

    DocumentState m_state = DocumentState::Absent;
    // Whether this document was read from the store or written to it, so that its state says what
    // the store holds.
    bool m_fromStore = false;
    // The text the store held when this document was read or written, by digest: none when
    // nothing was stored.
    std::optional<TextDigest> m_storedText;
    Content m_content{};
};
