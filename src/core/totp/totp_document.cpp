/*
 * Loads and saves the account list as a JSON array under one store key, and keeps a process-wide
 * copy of the last document read or written. load() hands out that copy while the store's identity
 * and the key's revision still match it. save() refreshes the copy after a successful write.
 * Format::read and toText convert between the text and TotpItem lists.
 */
#include "core/totp/totp_document.h"

namespace {

using Json = nlohmann::ordered_json;

// The document as this process last read or wrote it, and the store it was read from or written to.
struct LastKnown
{
    quint64 store = 0;
    std::optional<TotpDocument> document;
};

LastKnown& lastKnown()
{
    static LastKnown known;
    return known;
}

} // namespace

TotpDocument TotpDocument::load()
{
    KeyValueStore& store = Platform::keyValueStore();
    LastKnown& known = lastKnown();
    const quint64 identity = store.version().store;
    // A different store or a changed revision of the key means the copy is stale, so the document
    // is read again.
    if (known.document && known.store == identity && store.keyRevision(kStorageKey) == known.document->storedRevision())
        return *known.document;
    TotpDocument document(StoredDocument<Format>::load(kStorageKey));
    known = {identity, document};
    return document;
}

TotpDocument TotpDocument::fromText(const QString& text)
{
    return TotpDocument(StoredDocument<Format>::fromText(text));
}

std::optional<QList<TotpItem>> TotpDocument::Format::read(const QString& text)
{
    QList<TotpItem> items;
    // No text yet means no accounts rather than a format error.
    if (text.isEmpty())
        return items;
    // Parses without exceptions: invalid JSON yields a discarded value, which is not an array, so
    // the answer is no list.
    const Json parsed = Json::parse(text.toUtf8().toStdString(), nullptr, false);
    if (!parsed.is_array())
        return std::nullopt;
    for (const Json& element : parsed) {
        if (!element.is_object())
            continue;
        TotpItem item = TotpItem::fromMap(element);
        // Non-object elements and items without an id or an encrypted secret are dropped, and the
        // rest of the list is kept.
        if (!item.id.isEmpty() && !item.encryptedSecret.isEmpty())
            items.append(std::move(item));
    }
    return items;
}

bool TotpDocument::save()
{
    if (!m_stored.save(kStorageKey))
        return false;
    lastKnown() = {Platform::keyValueStore().version().store, *this};
    return true;
}

QString TotpDocument::toText(const QList<TotpItem>& items)
{
    Json list = Json::array();
    for (const TotpItem& item : items)
        list.push_back(item.toMap());
    // Compact output, and invalid UTF-8 in a string is replaced with U+FFFD instead of throwing.
    const std::string text = list.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
