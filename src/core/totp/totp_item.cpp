/*
 * Converts an authenticator account to and from the JSON object the accounts document stores, and
 * answers the link and naming questions about it. toMap writes every member as text. fromMap reads
 * each member through textOf, which accepts text or any other JSON value, and integerOf and
 * linkFieldOf narrow that to numbers and link fields.
 */
#include "core/totp/totp_item.h"

#include "core/text/json_string.h"
#include "core/text/timestamp_text.h"

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& text)
{
    return JsonString::utf8Of(text);
}

// A text member as it is; any other value through its JSON form. Null and absent are unset.
std::optional<QString> textOf(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (found->is_string())
        return JsonString::textOf(found->get_ref<const std::string&>());
    return QString::fromStdString(found->dump());
}

// An absent, null or non-integer member takes `fallback`: "6" and 6 give 6, while "6.0" and "six"
// give the fallback.
int integerOf(const Json& object, const char* key, int fallback)
{
    const std::optional<QString> text = textOf(object, key);
    if (!text)
        return fallback;
    bool ok = false;
    const int value = text->toInt(&ok);
    return ok ? value : fallback;
}

// Empty text counts as unset, so a link stored as "" reads back unlinked and is left out of the
// next toMap.
std::optional<QString> linkFieldOf(const Json& object, const char* key)
{
    std::optional<QString> text = textOf(object, key);
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

bool TotpItem::isLinked() const
{
    return linkedCategory && !linkedCategory->isEmpty() && linkedTitle && !linkedTitle->isEmpty();
}

// Compares the optionals with the texts: an unset field never matches, while a field set to ""
// matches an empty argument.
bool TotpItem::isLinkedTo(const QString& category, const QString& title) const
{
    return linkedCategory == category && linkedTitle == title;
}

// Stores the texts even when they are empty; isLinked then answers false, and a toMap and fromMap
// round leaves them unset.
void TotpItem::setLink(const QString& category, const QString& title)
{
    linkedCategory = category;
    linkedTitle = title;
}

void TotpItem::clearLink()
{
    linkedCategory.reset();
    linkedTitle.reset();
}

QString TotpItem::displayName() const
{
    // Example: issuer "ACME" and label "alice" give "ACME (alice)".
    if (!issuer.isEmpty() && !label.isEmpty())
        return issuer + QStringLiteral(" (") + label + u')';
    if (!issuer.isEmpty())
        return issuer;
    if (!label.isEmpty())
        return label;
    return QStringLiteral("TOTP");
}

nlohmann::ordered_json TotpItem::toMap() const
{
    Json object = Json::object();
    object["id"] = utf8(id);
    object["label"] = utf8(label);
    object["issuer"] = utf8(issuer);
    object["encryptedSecret"] = utf8(encryptedSecret);
    object["algorithm"] = utf8(algorithm);
    // Numbers are written as decimal text, 6 as "6", which integerOf reads back.
    object["digits"] = std::to_string(digits);
    object["period"] = std::to_string(period);
    if (linkedCategory)
        object["linkedCategory"] = utf8(*linkedCategory);
    if (linkedTitle)
        object["linkedTitle"] = utf8(*linkedTitle);
    object["updatedTime"] = utf8(updatedTime);
    return object;
}

TotpItem TotpItem::fromMap(const nlohmann::ordered_json& object)
{
    TotpItem item;
    item.id = textOf(object, "id").value_or(QString());
    item.label = textOf(object, "label").value_or(QString());
    item.issuer = textOf(object, "issuer").value_or(QString());
    item.encryptedSecret = textOf(object, "encryptedSecret").value_or(QString());
    // An absent algorithm takes "SHA1"; a present one is normalized, so "sha-256" becomes "SHA256"
    // and an unknown name becomes "SHA1".
    item.algorithm =
        TotpParameters::normalizedAlgorithm(textOf(object, "algorithm").value_or(TotpParameters::kDefaultAlgorithm));
    item.digits = integerOf(object, "digits", TotpParameters::kDefaultDigits);
    item.period = integerOf(object, "period", TotpParameters::kDefaultPeriod);
    item.linkedCategory = linkFieldOf(object, "linkedCategory");
    item.linkedTitle = linkFieldOf(object, "linkedTitle");
    const std::optional<QString> updatedTime = textOf(object, "updatedTime");
    // Only an absent or null time takes the clock's time, so reading the same such object twice
    // can give items that differ.
    item.updatedTime = updatedTime ? *updatedTime : TimestampText::now();
    return item;
}
