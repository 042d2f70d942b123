#include "core/totp/totp_document.h"

namespace {

using Json = nlohmann::ordered_json;

} // namespace

TotpDocument TotpDocument::load()
{
    return TotpDocument(StoredDocument<Format>::load(kStorageKey));
}

TotpDocument TotpDocument::fromText(const QString& text)
{
    return TotpDocument(StoredDocument<Format>::fromText(text));
}

std::optional<QList<TotpItem>> TotpDocument::Format::read(const QString& text)
{
    QList<TotpItem> items;
    if (text.isEmpty())
        return items;
    const Json parsed = Json::parse(text.toUtf8().toStdString(), nullptr, false);
    if (!parsed.is_array())
        return std::nullopt;
    for (const Json& element : parsed) {
        if (!element.is_object())
            continue;
        TotpItem item = TotpItem::fromMap(element);
        if (!item.id.isEmpty() && !item.encryptedSecret.isEmpty())
            items.append(std::move(item));
    }
    return items;
}

bool TotpDocument::save()
{
    return m_stored.save(kStorageKey);
}

QString TotpDocument::toText(const QList<TotpItem>& items)
{
    Json list = Json::array();
    for (const TotpItem& item : items)
        list.push_back(item.toMap());
    const std::string text = list.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
