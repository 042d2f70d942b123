/*
 * Reads IPv4 addresses from Qt's interface list: all of them paired with interface names, or the
 * first of an active wireless interface.
 */
#include "platform/linux/qt_network_info.h"

#include <QNetworkInterface>

namespace {

// IPv6 entries are dropped; the order is that of Qt's address entries.
QStringList ipv4AddressesOf(const QNetworkInterface& networkInterface)
{
    QStringList addresses;
    for (const QNetworkAddressEntry& entry : networkInterface.addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            addresses.append(entry.ip().toString());
    }
    return addresses;
}

} // namespace

QString QtNetworkInfo::wifiIpv4Address() const
{
    const auto running = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        // Both flags must be set; up but not running is skipped.
        if (networkInterface.type() != QNetworkInterface::Wifi || (networkInterface.flags() & running) != running)
            continue;
        const QStringList addresses = ipv4AddressesOf(networkInterface);
        if (!addresses.isEmpty())
            return addresses.first();
    }
    // Empty when no running wireless interface has an IPv4 address.
    return QString();
}

QList<NetworkInterfaceAddress> QtNetworkInfo::interfaces() const
{
    QList<NetworkInterfaceAddress> result;
    // Down interfaces count too, and two addresses give two entries.
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        for (const QString& address : ipv4AddressesOf(networkInterface))
            result.append({networkInterface.name(), address});
    }
    return result;
}
