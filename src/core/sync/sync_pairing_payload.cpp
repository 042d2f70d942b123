#include "core/sync/sync_pairing_payload.h"

#include "core/text/bounded_json.h"

#include <QHostAddress>
#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// A member that must be text when present, without control characters. None for a wrong type or a
// control character; an absent or null member gives the empty text, which every caller treats as
// missing.
std::optional<QString> optionalText(const Json& object, const char* name)
{
    const auto member = object.find(name);
    if (member == object.end() || member->is_null())
        return QString();
    if (!member->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(member->get<std::string>());
    const bool hasControl =
        std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    return hasControl ? std::nullopt : std::optional<QString>(text);
}

// A JSON integer as it is; any other value through its text form read as a decimal integer, 0
// when that fails (45892.5, "abc") or leaves the range of a port-sized integer.
int portFrom(const Json& value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned())
            return value.get<std::uint64_t>() <= std::numeric_limits<int>::max() ? value.get<int>() : 0;
        const auto number = value.get<std::int64_t>();
        const bool fits = number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
        return fits ? static_cast<int>(number) : 0;
    }
    const QString text =
        value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    return ok ? number : 0;
}

std::optional<SyncPairingPayload> read(const QString& text)
{
    const Json json = BoundedJson::parse(QStringView(text));
    if (!json.is_object())
        return std::nullopt;

    const auto token = optionalText(json, "t");
    if (!token || token->isEmpty())
        return std::nullopt;
    const auto method = optionalText(json, "m");
    if (!method)
        return std::nullopt;
    if (*method == SyncPairingPayload::kBluetoothMethod)
        return SyncPairingPayload{*token, std::nullopt, std::nullopt, SyncPairingPayload::kBluetoothMethod};

    const auto host = optionalText(json, "h");
    const auto port = json.find("p");
    if (!host || host->isEmpty() || port == json.end() || port->is_null())
        return std::nullopt;
    return SyncPairingPayload{*token, *host, portFrom(*port), std::nullopt};
}

} // namespace

bool SyncPairingPayload::hasUsableAddress() const
{
    if (!host || !port || *port < 1 || *port > 65535)
        return false;
    QHostAddress address;
    return address.setAddress(*host) && address.protocol() == QAbstractSocket::IPv4Protocol &&
           address.toString() == *host;
}

QString SyncPairingPayload::toJsonString() const
{
    Json json = {{"t", token.toStdString()}};
    if (isBluetooth()) {
        json["m"] = kBluetoothMethod.toStdString();
    } else {
        json["h"] = host.value_or(QString()).toStdString();
        json["p"] = port.value_or(0);
    }
    return QString::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<SyncPairingPayload> SyncPairingPayload::fromJsonString(const QString& text)
{
    return read(text);
}
