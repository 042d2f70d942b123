#include "core/sync/local_address.h"

#include "core/logging/log_categories.h"
#include "platform/network_info.h"

#include <QHostAddress>

namespace {

const QString kNoAddress = QStringLiteral("0.0.0.0");

bool isIpv4OtherThanLoopback(const QString& text)
{
    const QHostAddress address(text);
    return address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback();
}

} // namespace

QString localIpv4Address(const NetworkInfo& network)
{
    try {
        const QString wifi = network.wifiIpv4Address();
        if (!wifi.isEmpty() && wifi != kNoAddress)
            return wifi;
    } catch (const std::exception& error) {
        qCDebug(lcSync) << "localIpv4Address: Wi-Fi address error:" << error.what();
    }
    try {
        // The first usable entry in the system's order wins; later interfaces are never looked at.
        for (const NetworkInterfaceAddress& entry : network.interfaces()) {
            if (isIpv4OtherThanLoopback(entry.ipv4Address))
                return entry.ipv4Address;
        }
    } catch (const std::exception& error) {
        qCDebug(lcSync) << "localIpv4Address: interface list error:" << error.what();
    }
    return kNoAddress;
}
