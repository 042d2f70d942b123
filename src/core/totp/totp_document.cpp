#include "core/totp/totp_document.h"

#include "key_value_store.h"
#include "platform.h"

namespace {

using Json = nlohmann::ordered_json;

} // namespace

TotpDocument TotpDocument::load()
{
    const std::optional<QString> text = Platform::keyValueStore().string(kStorageKey);
    TotpDocument document = text ? fromText(*text) : TotpDocument();
    document.m_fromStore = true;
    return document;
}

TotpDocument TotpDocument::fromText(const QString& text)
{
    TotpDocument document;
    document.m_state = State::Readable;
    if (text.isEmpty())
        return document;

    const Json parsed = Json::parse(text.toUtf8().toStdString(), nullptr, false);
    if (!parsed.is_array()) {
        document.m_state = State::Unreadable;
        return document;
    }
    for (const Json& element : parsed) {
        if (!element.is_object())
            continue;
        TotpItem item = TotpItem::fromMap(element);
        if (!item.id.isEmpty() && !item.encryptedSecret.isEmpty())
            document.m_items.append(std::move(item));
    }
    return document;
}

bool TotpDocument::save()
{
    // A document made in memory or from a text has not seen the stored one, which must not be
    // replaced either when it cannot be read.
    if (m_state == State::Unreadable || (!m_fromStore && load().isUnreadable()))
        return false;
    Platform::keyValueStore().setString(kStorageKey, toText(m_items));
    m_state = State::Readable;
    m_fromStore = true;
    return true;
}

QString TotpDocument::toText(const QList<TotpItem>& items)
{
    Json list = Json::array();
    for (const TotpItem& item : items)
        list.push_back(item.toMap());
    const std::string text = list.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
